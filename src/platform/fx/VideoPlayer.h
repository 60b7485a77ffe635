#pragma once
// VideoPlayer: plays a video clip into a render texture, as a state model. While playing, time
// advances by the unscaled frame time x playbackSpeed (a video keeps its pace when the game's
// time scale changes) and each frame that shows a new picture counts as rendered into
// targetTexture. At the clip's end the loop-point handlers run (C++ and script, in the order
// added); a looping player wraps round, another stops on its last picture.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class RenderTexture;

struct VideoClip {
    std::string name;
    float length = 0.0f;      // seconds
    float frameRate = 30.0f;  // pictures per second
    friend bool operator==(const VideoClip&, const VideoClip&) = default;
    static void Reflect(ClassBuilder<VideoClip>& c);
};

class VideoPlayer : public Behaviour {
    TESSARY_COMPONENT(VideoPlayer, Behaviour)

public:
    VideoClip clip;
    bool isLooping = false;
    bool playOnAwake = false;
    float playbackSpeed = 1.0f;
    std::shared_ptr<RenderTexture> targetTexture;

    // Without a clip (length 0) Play logs a warning and does nothing.
    void Play();
    void Pause();
    void Stop();
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }
    void SetTime(double seconds);
    // The picture shown (floor(time x frameRate)) and the pictures rendered into the texture.
    long long frame() const;
    long long framesRendered() const { return rendered_; }

    int AddLoopPointReached(std::function<void(VideoPlayer&)> handler);
    int AddLoopPointReachedLua(LuaFunction fn);
    void RemoveLoopPointReached(int id);

    void Advance(float seconds);
    static void Reflect(ClassBuilder<VideoPlayer>& c);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ReachEnd();

    bool playing_ = false;
    double time_ = 0.0;
    long long rendered_ = 0;
    long long lastFrame_ = -1;
    int nextId_ = 1;
    std::vector<std::pair<int, std::function<void(VideoPlayer&)>>> handlers_;
};

}  // namespace tessary
