/*
 * Plays named animations on numbered tracks by keeping time only; no drawing happens here. Each
 * track has a current entry and a queue: SetAnimation replaces the entry, AddAnimation appends to
 * the queue, and Advance, driven by Update, moves the time on, reports completions to the
 * listeners and hands over to queued entries. Name and duration are copied from the animations
 * list when an entry is made, so editing that list later does not change entries already on a
 * track.
 */
#include "platform/anim/SkeletonAnimation.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {

// With duplicate names the first one wins. The pointer refers into the animations vector, so use
// it before that list changes.
const SkeletonAnimationInfo* SkeletonAnimation::Find(const std::string& name) const {
    for (const SkeletonAnimationInfo& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

float SkeletonAnimation::GetAnimationDuration(const std::string& name) const {
    const SkeletonAnimationInfo* a = Find(name);
    return a ? a->duration : 0.0f;
}

// The upper limit keeps a large track number from growing tracks_ without bound; 15 passes and 16
// is refused. The text in what names the calling method in the log.
bool SkeletonAnimation::ValidTrack(int track, const char* what) const {
    if (track >= 0 && track < kMaxTracks) return true;
    Log::Error(Format("SkeletonAnimation.{0}: track {1} is outside 0..{2}", what, track, kMaxTracks - 1));
    return false;
}

// Both checks come before any change, so a refused call leaves the track playing as it was.
bool SkeletonAnimation::SetAnimation(int track, const std::string& name, bool looping) {
    if (!ValidTrack(track, "SetAnimation")) return false;
    const SkeletonAnimationInfo* a = Find(name);
    if (!a) {
        Log::Error(Format("SkeletonAnimation.SetAnimation: animation not found: {0}", name));
        return false;
    }
    // Tracks are created on demand: using track 3 first makes four tracks, and 0..2 hold empty
    // entries that Advance skips.
    if (static_cast<int>(tracks_.size()) <= track) tracks_.resize(static_cast<std::size_t>(track) + 1);
    Track& t = tracks_[static_cast<std::size_t>(track)];
    // Starting an animation directly also drops whatever was queued behind the old one, and no
    // completion is reported for it.
    t.queue.clear();
    t.current = TrackEntry{a->name, looping, 0.0f, a->duration, 0.0f, false};
    return true;
}

bool SkeletonAnimation::AddAnimation(int track, const std::string& name, bool looping, float delay) {
    if (!ValidTrack(track, "AddAnimation")) return false;
    const SkeletonAnimationInfo* a = Find(name);
    if (!a) {
        Log::Error(Format("SkeletonAnimation.AddAnimation: animation not found: {0}", name));
        return false;
    }
    if (static_cast<int>(tracks_.size()) <= track) tracks_.resize(static_cast<std::size_t>(track) + 1);
    Track& t = tracks_[static_cast<std::size_t>(track)];
    // Nothing is playing that the new entry could follow, so it starts at once and the delay is
    // ignored.
    if (t.current.animation.empty()) return SetAnimation(track, name, looping);
    // The delay is stored as given; Advance turns it into a start time once this entry is at the
    // front of the queue.
    t.queue.push_back(TrackEntry{a->name, looping, 0.0f, a->duration, delay, false});
    return true;
}

// Returns a copy, so changing it does not affect the track. A track that does not exist gives an
// entry with an empty name, without an error in the log.
TrackEntry SkeletonAnimation::GetCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return {};
    return tracks_[static_cast<std::size_t>(track)].current;
}

// Resets the entry and its queue without calling listeners; the other tracks keep their numbers.
void SkeletonAnimation::ClearTrack(int track) {
    if (track >= 0 && track < static_cast<int>(tracks_.size())) tracks_[static_cast<std::size_t>(track)] = Track{};
}

void SkeletonAnimation::ClearTracks() { tracks_.clear(); }

void SkeletonAnimation::Complete(int track, const std::string& name) {
    // The walk uses a copy because a listener may add another one, which could reallocate the
    // vector; the new one is first called on the next completion.
    const auto listeners = completeListeners_;
    for (const LuaFunction& fn : listeners)
        if (fn) fn.Call(track, name);
}

void SkeletonAnimation::Advance(float seconds) {
    // Written as a negation so that NaN is refused together with zero and negative times.
    if (!(seconds > 0.0f)) return;
    const float dt = seconds * timeScale;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        // Every track gets the full frame time. A timeScale of zero or below leaves nothing to
        // spend, so the track stands still.
        float left = dt;
        // An entry may hand over to the next one several times in a long frame.
        for (int guard = 0; guard < 1000 && left > 0.0f; ++guard) {
            Track& t = tracks_[i];
            TrackEntry& e = t.current;
            if (e.animation.empty()) break;
            const float before = e.trackTime;
            float startNext = INFINITY;
            if (!t.queue.empty()) {
                const float d = t.queue.front().delay;
                // Start time of the queued entry, measured on the current entry's clock. With a
                // duration of 2, a delay of 0.5 gives 0.5, a delay of 0 gives 2 and a delay of
                // -0.5 gives 1.5; the result is never below 0.
                startNext = d > 0.0f ? d : std::max(0.0f, e.duration + d);
            }
            // Stops at the handover point so the rest of the frame goes to the next entry. If that
            // point has already passed, the step is 0 and the handover is immediate. With an empty
            // queue the whole remainder is used, and trackTime keeps counting beyond the duration.
            const float step = std::min(left, std::max(0.0f, startNext - before));
            e.trackTime = before + step;
            left -= step;
            const std::string name = e.animation;
            if (e.duration > 0.0f) {
                if (e.loop) {
                    // Counts the ends of duration crossed in this step: with duration 1, going
                    // from 0.8 to 2.3 gives 2 - 0 = 2 completions.
                    const int passes = static_cast<int>(std::floor(e.trackTime / e.duration)) -
                                       static_cast<int>(std::floor(before / e.duration));
                    for (int p = 0; p < passes && p < 1000; ++p) Complete(static_cast<int>(i), name);
                } else if (!e.complete && e.trackTime >= e.duration) {
                    // Set before the listeners run, because one of them may put a different entry
                    // on this track.
                    e.complete = true;
                    Complete(static_cast<int>(i), name);
                }
            } else if (!e.complete) {
                // An entry without a duration completes once, on its first step, even if it loops;
                // this also avoids dividing by zero above.
                e.complete = true;
                Complete(static_cast<int>(i), name);
            }
            Track& after = tracks_[i];  // a listener may have changed the track
            if (after.current.animation != name || after.queue.empty() || after.current.trackTime < startNext) break;
            // The queue front is copied before erase destroys it. Time left over carries on: if
            // 0.2 of a 0.5 second frame finished the old entry, the new one advances by 0.3.
            after.current = after.queue.front();
            after.queue.erase(after.queue.begin());
            after.current.trackTime = 0.0f;
        }
    }
}

void SkeletonAnimation::OnEnable() {
    // An animation already on track 0, for example one set earlier by a script, is kept, so
    // enabling again does not restart it.
    if (!animationName.empty() && GetCurrent(0).animation.empty()) SetAnimation(0, animationName, loop);
}

void SkeletonAnimation::Update() { Advance(static_cast<float>(world()->time().deltaTime())); }

void SkeletonAnimationInfo::Reflect(ClassBuilder<SkeletonAnimationInfo>& c) {
    c.ValueType().Doc("An animation of a skeleton: its name and duration in seconds.");
    c.Constructor<>();
    c.Field("name", &SkeletonAnimationInfo::name);
    c.Field("duration", &SkeletonAnimationInfo::duration);
}

// The delay is not registered here, so scripts reading an entry do not see it.
void TrackEntry::Reflect(ClassBuilder<TrackEntry>& c) {
    c.ValueType().Doc("What a skeleton track plays (animation empty: nothing).");
    c.Field("animation", &TrackEntry::animation);
    c.Field("loop", &TrackEntry::loop);
    c.Field("trackTime", &TrackEntry::trackTime);
    c.Field("duration", &TrackEntry::duration);
    c.Field("complete", &TrackEntry::complete);
}

void SkeletonAnimation::Reflect(ClassBuilder<SkeletonAnimation>& c) {
    c.Doc("The track player of a skeletal-animation rig.");
    c.Field("animations", &SkeletonAnimation::animations).Doc("the skeleton's animations");
    c.Field("animationName", &SkeletonAnimation::animationName).Doc("started on track 0 when enabled");
    c.Field("loop", &SkeletonAnimation::loop);
    c.Field("timeScale", &SkeletonAnimation::timeScale);
    c.Method("GetAnimationDuration", &SkeletonAnimation::GetAnimationDuration).Args({"name"});
    c.Method("SetAnimation", &SkeletonAnimation::SetAnimation).Args({"track", "name", "loop"});
    c.Method("AddAnimation", &SkeletonAnimation::AddAnimation).Args({"track", "name", "loop", "delay"});
    c.Method("GetCurrent", &SkeletonAnimation::GetCurrent).Args({"track"});
    c.Method("ClearTrack", &SkeletonAnimation::ClearTrack).Args({"track"});
    c.Method("ClearTracks", &SkeletonAnimation::ClearTracks);
    c.Method("AddCompleteListener", &SkeletonAnimation::AddCompleteListener)
        .Args({"listener"})
        .Doc("listener(track, animationName) on each completion");
}

}  // namespace tessary
