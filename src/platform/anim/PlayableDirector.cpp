/*
 * Plays a timeline by moving time_ and turning the span covered into signals and clip callbacks.
 * Advance works out the span, FireSignals sends the signals inside it, and SyncClips compares each
 * clip's range with the time and has SetClipPlaying switch those that changed. Play, Pause,
 * Resume, Stop and SetTime go through the same sync. Clip behaviours come from a table of
 * factories shared by all directors, which has to be filled before Prepare creates a director's
 * slots.
 */
#include "platform/anim/PlayableDirector.h"

#include <cmath>
#include <map>

#include "platform/anim/AnimationClip.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

// A local static is built on first use, so types can be registered during static initialisation in
// any order.
std::map<std::string, TimelineClipFactory>& ClipTypes() {
    static std::map<std::string, TimelineClipFactory> types;
    return types;
}

}  // namespace

// Registering a name again replaces its factory for slots created later; behaviours already made
// stay.
void RegisterTimelineClipType(const std::string& type, TimelineClipFactory factory) {
    ClipTypes()[type] = std::move(factory);
}

// Keeps running_ parallel to clips, one slot per index. A difference in count triggers the
// rebuild.
void PlayableDirector::Prepare() {
    if (running_.size() == clips.size()) return;
    running_.clear();
    running_.resize(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto it = ClipTypes().find(clips[i].type);
        // An unregistered type or an empty factory leaves the behaviour null. The clip is still
        // tracked, and script callbacks for its type still run.
        if (it != ClipTypes().end() && it->second) running_[i].behaviour = it->second();
    }
}

void PlayableDirector::SetClipPlaying(std::size_t i, bool playing) {
    if (running_[i].playing == playing) return;
    // Set before the callbacks, so a sync started from inside one does not report the same change
    // twice.
    running_[i].playing = playing;
    // Copied because a callback may edit clips; scriptTypes_ is copied below for the same reason.
    const TimelineClip clip = clips[i];
    if (running_[i].behaviour) {
        if (playing) {
            running_[i].behaviour->OnBehaviourPlay(*this, clip);
        } else {
            running_[i].behaviour->OnBehaviourPause(*this, clip);
        }
    }
    const auto types = scriptTypes_;
    for (const ScriptClipType& t : types) {
        if (t.type != clip.type) continue;
        const LuaFunction& fn = playing ? t.play : t.pause;
        if (fn) fn.Call(clip.track, clip.text, clip.start);
    }
}

void PlayableDirector::SyncClips(bool allowPlay) {
    Prepare();
    // Both sizes are checked on each turn, since a callback may change either list.
    for (std::size_t i = 0; i < clips.size() && i < running_.size(); ++i) {
        const TimelineClip& c = clips[i];
        // The range excludes its end: a clip with start 1 and duration 2 is inside at 1 and
        // outside at 3. With allowPlay false, each playing clip is paused.
        const bool inside = allowPlay && time_ >= c.start && time_ < static_cast<double>(c.start) + c.duration;
        SetClipPlaying(i, inside);
    }
}

// Signals go out in list order, not sorted by time. For each, the object's message comes before
// the script listeners.
void PlayableDirector::FireSignals(double from, double to) {
    const auto list = signals;
    const auto listeners = signalListeners_;
    for (const TimelineSignal& s : list) {
        // Open at the start and closed at the end, so steps from 0 to 1 and from 1 to 2 fire a
        // signal at 1 once, in the first step.
        if (!(from < s.time && s.time <= to)) continue;
        if (SceneObject* go = sceneObject()) go->SendMessage(s.method, {}, false);
        for (const auto& [method, fn] : listeners)
            if (method == s.method && fn) fn.Call(s.method, s.time);
    }
}

void PlayableDirector::Play() {
    if (state_ == PlayState::Playing) return;
    // Only a stopped director starts over; from Paused the time is kept, as in Resume.
    if (state_ == PlayState::Stopped) time_ = kBeforeClipStart;
    state_ = PlayState::Playing;
    SyncClips(true);
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::Playing) return;
    // The state changes before the sync, so the pause callbacks already see Paused.
    state_ = PlayState::Paused;
    SyncClips(false);
}

void PlayableDirector::Resume() {
    if (state_ != PlayState::Paused) return;
    state_ = PlayState::Playing;
    SyncClips(true);
}

void PlayableDirector::Stop() {
    if (state_ == PlayState::Stopped) return;
    state_ = PlayState::Stopped;
    // Synced before the time is reset, so pause callbacks can still read where playback stopped.
    SyncClips(false);
    time_ = 0.0;
}

// Jumps without firing the signals in between. A signal exactly at the new time is not fired by
// the next Advance either, since its span excludes the start.
void PlayableDirector::SetTime(double t) {
    if (!std::isfinite(t)) return;
    time_ = std::max(0.0, t);
    SyncClips(state_ == PlayState::Playing);
}

void PlayableDirector::AddSignalListener(const std::string& method, LuaFunction fn) {
    signalListeners_.emplace_back(method, std::move(fn));
}

void PlayableDirector::AddClipCallbacks(const std::string& type, LuaFunction onPlay, LuaFunction onPause) {
    scriptTypes_.push_back({type, std::move(onPlay), std::move(onPause)});
}

void PlayableDirector::Advance(float seconds) {
    // The negated test rejects NaN as well as zero and negative steps.
    if (state_ != PlayState::Playing || !(seconds > 0.0f)) return;
    const double before = time_;
    double now = std::max(0.0, time_) + seconds;
    const double length = std::max(0.0f, duration);
    if (now < length) {
        // Time moves before the signals fire, so a listener that reads it gets the new value.
        time_ = now;
        FireSignals(before, now);
        SyncClips(true);
        return;
    }
    switch (extrapolationMode) {
        case Hold:
            FireSignals(before, length);
            // The state stays Playing. The next Advance covers the empty span from length to
            // length, so signals at the end do not repeat.
            time_ = length;
            SyncClips(true);
            break;
        case Loop: {
            // With duration 2, time 1.5 and a 3 second step, now is 4.5. The passes fire 1.5 to 2
            // and then a whole round, leaving now at 0.5, and the last call covers the start to
            // 0.5. Later passes begin at kBeforeClipStart because starting from 0 would leave out
            // a signal at 0.
            double from = before;
            // Each pass fires its signals; the cap keeps an absurd frame from looping for ever.
            for (int pass = 0; now >= length && length > 0.0 && pass < 10000; ++pass) {
                FireSignals(from, length);
                now -= length;
                from = kBeforeClipStart;
            }
            time_ = now;
            FireSignals(from, now);
            SyncClips(true);
            break;
        }
        // Any mode other than Hold and Loop ends here. Stop then resets the time to 0.
        default:
            FireSignals(before, length);
            time_ = length;
            Stop();
            break;
    }
}

void PlayableDirector::OnEnable() {
    // After a pause by OnDisable this continues from the kept time; without playOnAwake the
    // director stays paused until Play or Resume.
    if (playOnAwake) Play();
}

void PlayableDirector::OnDisable() {
    if (state_ == PlayState::Playing) Pause();
}

void PlayableDirector::Update() { Advance(static_cast<float>(world()->time().deltaTime())); }

void TimelineSignal::Reflect(ClassBuilder<TimelineSignal>& c) {
    c.ValueType().Doc("A timeline marker: at `time` the method is sent to the director's object.");
    c.Constructor<>();
    c.Field("time", &TimelineSignal::time);
    c.Field("method", &TimelineSignal::method);
}

void TimelineClip::Reflect(ClassBuilder<TimelineClip>& c) {
    c.ValueType().Doc("A clip on a custom timeline track.");
    c.Constructor<>();
    c.Field("track", &TimelineClip::track);
    c.Field("type", &TimelineClip::type);
    c.Field("start", &TimelineClip::start);
    c.Field("duration", &TimelineClip::duration);
    c.Field("text", &TimelineClip::text);
}

void PlayableDirector::Reflect(ClassBuilder<PlayableDirector>& c) {
    c.Doc("Plays a timeline: signals, custom clips with play and pause callbacks.");
    c.Field("duration", &PlayableDirector::duration).Doc("seconds");
    c.Field("signals", &PlayableDirector::signals);
    c.Field("clips", &PlayableDirector::clips);
    c.Field("extrapolationMode", &PlayableDirector::extrapolationMode).Doc("at the end: 0 hold, 1 loop, 2 stop");
    c.Field("playOnAwake", &PlayableDirector::playOnAwake);
    c.Method("Play", &PlayableDirector::Play);
    c.Method("Pause", &PlayableDirector::Pause);
    c.Method("Resume", &PlayableDirector::Resume);
    c.Method("Stop", &PlayableDirector::Stop);
    // Writes go through SetTime, so a script that moves the time also updates the clips.
    c.Property("time", &PlayableDirector::time, &PlayableDirector::SetTime);
    // False for both Stopped and Paused.
    c.Property(
        "isPlaying", +[](const PlayableDirector& d) { return d.state() == PlayableDirector::PlayState::Playing; });
    c.Method("AddSignalListener", &PlayableDirector::AddSignalListener)
        .Args({"method", "listener"})
        .Doc("listener(method, time) at each signal of that name");
    c.Method("AddClipCallbacks", &PlayableDirector::AddClipCallbacks)
        .Args({"type", "onPlay", "onPause"})
        .Doc("each called (track, text, start) for clips of that type");
}

}  // namespace tessary
