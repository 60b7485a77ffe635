#pragma once
// Animation: the legacy clip player. It holds clips by name and plays one at a time: Play(name)
// stops whatever plays and starts that clip from 0; a looping clip wraps, another stops at its
// end. Clip events fire as for animators (AnimationClip.h). With playAutomatically the clip named
// `clip` starts when the component is enabled.
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class Animation : public Behaviour {
    TESSARY_COMPONENT(Animation, Behaviour)

public:
    std::vector<AnimationClip> clips;
    std::string clip;  // the default clip's name
    bool playAutomatically = true;

    // False (nothing changes) for an unknown name.
    bool Play(const std::string& name);
    bool Play() { return Play(clip); }
    void Stop();
    bool isPlaying() const { return !playing_.empty(); }
    bool IsPlaying(const std::string& name) const { return !name.empty() && playing_ == name; }
    // Seconds into the playing clip.
    float time() const { return static_cast<float>(std::max(0.0, time_)); }
    // Adds the clip under `name` (replacing one of that name); an empty name is refused.
    void AddClip(const AnimationClip& c, const std::string& name);
    // Removes the clip of that name (stopping it when it plays).
    void RemoveClip(const std::string& name);
    const AnimationClip* GetClip(const std::string& name) const;
    bool HasClip(const std::string& name) const { return GetClip(name) != nullptr; }
    int GetClipCount() const { return static_cast<int>(clips.size()); }
    AnimationEventListeners& eventListeners() { return listeners_; }

    void Advance(float seconds);
    static void Reflect(ClassBuilder<Animation>& c);

protected:
    void OnEnable() override;
    void Update() override;

private:
    std::string playing_;
    double time_ = 0.0;
    AnimationEventListeners listeners_;
};

}  // namespace tessary
