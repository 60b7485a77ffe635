#pragma once
// PlayableDirector: a timeline player. The timeline (scene and template files) has a duration,
// signals (a time and a method name) and clips on custom tracks (track name, clip type, start,
// duration, a text argument). While playing, time advances by the frame time; each signal whose
// time is passed is sent as a message (SendMessage, no receiver needed) to the director's object
// and to script signal listeners; a clip starts playing when time enters [start, start +
// duration) and pauses when time leaves it, when the director pauses or stops; clip callbacks
// come from the clip types registered in code (RegisterTimelineClipType) and from scripts
// (AddClipCallbacks). At the end: Hold keeps the last moment, Loop wraps round, None stops.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class PlayableDirector;

struct TimelineSignal {
    float time = 0.0f;
    std::string method;
    friend bool operator==(const TimelineSignal&, const TimelineSignal&) = default;
    static void Reflect(ClassBuilder<TimelineSignal>& c);
};

struct TimelineClip {
    std::string track;
    std::string type;
    float start = 0.0f;
    float duration = 0.0f;
    std::string text;
    friend bool operator==(const TimelineClip&, const TimelineClip&) = default;
    static void Reflect(ClassBuilder<TimelineClip>& c);
};

// The behaviour of one clip of a custom track type.
class TimelineClipBehaviour {
public:
    virtual ~TimelineClipBehaviour() = default;
    virtual void OnBehaviourPlay(PlayableDirector& /*director*/, const TimelineClip& /*clip*/) {}
    virtual void OnBehaviourPause(PlayableDirector& /*director*/, const TimelineClip& /*clip*/) {}
};
using TimelineClipFactory = std::function<std::unique_ptr<TimelineClipBehaviour>()>;
void RegisterTimelineClipType(const std::string& type, TimelineClipFactory factory);

class PlayableDirector : public Behaviour {
    TESSARY_COMPONENT(PlayableDirector, Behaviour)

public:
    enum WrapMode { Hold = 0, Loop = 1, None = 2 };
    enum class PlayState { Stopped, Playing, Paused };

    float duration = 0.0f;
    std::vector<TimelineSignal> signals;
    std::vector<TimelineClip> clips;
    int extrapolationMode = None;
    bool playOnAwake = false;

    void Play();
    void Pause();
    void Resume();
    void Stop();
    PlayState state() const { return state_; }
    double time() const { return time_; }
    void SetTime(double t);

    void AddSignalListener(const std::string& method, LuaFunction fn);
    void AddClipCallbacks(const std::string& type, LuaFunction onPlay, LuaFunction onPause);

    void Advance(float seconds);
    static void Reflect(ClassBuilder<PlayableDirector>& c);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Running {
        std::unique_ptr<TimelineClipBehaviour> behaviour;
        bool playing = false;
    };
    void Prepare();
    void FireSignals(double from, double to);
    void SyncClips(bool allowPlay);
    void SetClipPlaying(std::size_t index, bool playing);

    PlayState state_ = PlayState::Stopped;
    double time_ = 0.0;
    std::vector<Running> running_;
    std::vector<std::pair<std::string, LuaFunction>> signalListeners_;
    struct ScriptClipType {
        std::string type;
        LuaFunction play, pause;
    };
    std::vector<ScriptClipType> scriptTypes_;
};

}  // namespace tessary
