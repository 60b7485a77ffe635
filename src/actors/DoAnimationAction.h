#pragma once
// DoAnimationAction: plays hand animations loaded on demand from the player-hand animation assets
// into the legacy Animation component below it. PlayAnim(name) loads the clip (once: a clip the
// component already holds is reused), plays it and returns its length; PlayAni(index) plays
// allAnimationNames[index]. Destroying the component removes and unloads the clips it added.
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Animation;

class DoAnimationAction : public Behaviour {
    TESSARY_COMPONENT(DoAnimationAction, Behaviour)

public:
    std::vector<std::string> allAnimationNames{"idle"};
    Handle<Animation> ani;

    // The clip's length in seconds; 0 (with an error logged) when it cannot be played.
    float PlayAnim(const std::string& animName);
    // An index outside allAnimationNames logs an error and returns 0.
    float PlayAni(int index);

    static void Reflect(ClassBuilder<DoAnimationAction>& c);

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tessary
