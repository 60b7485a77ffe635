#pragma once
// SkeletonAnimation: the track player of a skeletal-animation rig, as a state model. The skeleton
// data (scene and template files) lists its animations with their durations. SetAnimation(track,
// name, loop) starts an animation on a track at once; AddAnimation queues one to follow after
// `delay` seconds of the current entry (delay <= 0: the current entry's duration plus delay).
// Entries advance by the frame time x timeScale; a looping entry completes at every end of its
// duration and goes on, another completes once and stays at its end (or hands over to the queued
// one). SkeletonGraphic is the same player drawn in the UI.
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

struct SkeletonAnimationInfo {
    std::string name;
    float duration = 0.0f;
    friend bool operator==(const SkeletonAnimationInfo&, const SkeletonAnimationInfo&) = default;
    static void Reflect(ClassBuilder<SkeletonAnimationInfo>& c);
};

struct TrackEntry {
    std::string animation;  // empty: no entry
    bool loop = false;
    float trackTime = 0.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    bool complete = false;
    friend bool operator==(const TrackEntry&, const TrackEntry&) = default;
    static void Reflect(ClassBuilder<TrackEntry>& c);
};

class SkeletonAnimation : public Behaviour {
    TESSARY_COMPONENT(SkeletonAnimation, Behaviour)

public:
    static constexpr int kMaxTracks = 16;

    std::vector<SkeletonAnimationInfo> animations;
    std::string animationName;  // started on track 0 when enabled, if set
    bool loop = false;
    float timeScale = 1.0f;

    // Duration of the named animation, 0 when the skeleton has none of that name.
    float GetAnimationDuration(const std::string& name) const;
    // False (with an error) for an unknown animation or a track outside 0..15.
    bool SetAnimation(int track, const std::string& name, bool loop);
    bool AddAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    // listener(track, animationName) on each completion.
    void AddCompleteListener(LuaFunction fn) { completeListeners_.push_back(std::move(fn)); }

    void Advance(float seconds);
    static void Reflect(ClassBuilder<SkeletonAnimation>& c);

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Track {
        TrackEntry current;
        std::vector<TrackEntry> queue;
    };
    const SkeletonAnimationInfo* Find(const std::string& name) const;
    bool ValidTrack(int track, const char* what) const;
    void Complete(int track, const std::string& name);

    std::vector<Track> tracks_;
    std::vector<LuaFunction> completeListeners_;
};

class SkeletonGraphic : public SkeletonAnimation {
    TESSARY_COMPONENT(SkeletonGraphic, SkeletonAnimation)
};

}  // namespace tessary
