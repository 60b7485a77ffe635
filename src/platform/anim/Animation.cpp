/*
 * Plays one named clip at a time and fires its events as time passes. Play records the clip's name
 * and a start time, and each Update passes the frame time to Advance, which moves the time on,
 * sends the events passed to the handlers and listeners, and stops a clip that does not loop at
 * its end. The clip is looked up by name on each step, so clips may change during play. An empty
 * playing_ means that nothing plays.
 */
#include "platform/anim/Animation.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {

// Returns the first clip of that name. The pointer goes into clips, so adding or removing clips
// can invalidate it.
const AnimationClip* Animation::GetClip(const std::string& name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    if (!GetClip(name)) {
        Log::Warning(Format("The animation state {0} could not be played because it couldn't be found!", name));
        return false;
    }
    playing_ = name;
    // Starting just below 0 puts an event at time 0 inside the first (from, to] range.
    time_ = kBeforeClipStart;
    return true;
}

void Animation::Stop() {
    playing_.clear();
    time_ = 0.0;
}

void Animation::AddClip(const AnimationClip& c, const std::string& name) {
    if (name.empty()) {
        Log::Error("Animation.AddClip: the clip needs a name");
        return;
    }
    AnimationClip copy = c;
    copy.name = name;
    for (AnimationClip& existing : clips) {
        if (existing.name == name) {
            // If this clip is playing, it goes on with the new data from the current time.
            existing = std::move(copy);
            return;
        }
    }
    clips.push_back(std::move(copy));
}

void Animation::RemoveClip(const std::string& name) {
    clips.erase(std::remove_if(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == name; }),
                clips.end());
    if (playing_ == name) Stop();
}

void Animation::OnEnable() {
    // The lookup comes first so that a missing default clip is passed over without the warning
    // Play would log.
    if (playAutomatically && !clip.empty() && GetClip(clip)) Play(clip);
}

void Animation::Advance(float seconds) {
    const AnimationClip* c = GetClip(playing_);
    // Written as a negation so that NaN is turned away along with negative steps.
    if (!c || !(seconds >= 0.0f)) return;
    // A listener may add or remove clips while events are sent, which would leave c dangling, so
    // the work is done on a copy.
    const AnimationClip playing = *c;
    const double before = time_;
    // The start value is raised to 0 before the step is added. A first step of 0.5 s gives before
    // = -1e-9 and time_ = 0.5, so events at 0 and at 0.5 both fire.
    time_ = std::max(0.0, time_) + seconds;
    ForEachEventPassed(playing, before, time_, [&](const AnimationEvent& e) { listeners_.Dispatch(*sceneObject(), e); });
    // A listener may have called Play during the dispatch. Another clip fails the name test, and
    // the same clip started again has its time back below 0, so neither is stopped here.
    if (!playing.loop && time_ >= playing.length && playing_ == playing.name) Stop();
}

void Animation::Update() { Advance(static_cast<float>(world()->time().deltaTime())); }

void Animation::Reflect(ClassBuilder<Animation>& c) {
    c.Doc("The legacy clip player: clips by name, one playing at a time.");
    c.Field("clips", &Animation::clips);
    c.Field("clip", &Animation::clip).Doc("the default clip's name");
    c.Field("playAutomatically", &Animation::playAutomatically);
    c.Method(
         "Play", +[](Animation& a, const std::string& name) { return a.Play(name); })
        .Args({"name"});
    c.Method(
        "Play", +[](Animation& a) { return a.Play(); });
    c.Method("Stop", &Animation::Stop);
    c.Property("isPlaying", &Animation::isPlaying);
    c.Method("IsPlaying", &Animation::IsPlaying).Args({"name"});
    c.Property("time", &Animation::time);
    c.Method("AddClip", &Animation::AddClip).Args({"clip", "name"});
    c.Method("RemoveClip", &Animation::RemoveClip).Args({"name"});
    c.Method(
         "GetClip",
         +[](const Animation& a, const std::string& name) {
             const AnimationClip* clip = a.GetClip(name);
             return clip ? *clip : AnimationClip{};
         })
        .Args({"name"})
        .Doc("a copy of the clip (an empty clip when missing; see HasClip)");
    c.Method("HasClip", &Animation::HasClip).Args({"name"});
    c.Method("GetClipCount", &Animation::GetClipCount);
    c.Method(
         "AddEventListener",
         +[](Animation& a, const std::string& name, LuaFunction fn) { a.eventListeners().Add(name, std::move(fn)); })
        .Args({"functionName", "listener"});
}

}  // namespace tessary
