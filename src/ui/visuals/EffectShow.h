#pragma once
// EffectShow: when shown, restarts its effect's animation (animator trigger `animationname`, or the
// legacy clip of that name) and switches its parts off; each part i is switched on once
// delaytime[i] x frametime seconds have been played, frametime being 0.033 s - delays count frames
// of a 30-per-second rate whatever the real frame rate. Only the pairs present in both lists are
// used (a longer delaytime list is never read past delayobj, nor the reverse).
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class EffectShow : public Behaviour {
    TESSARY_COMPONENT(EffectShow, Behaviour)

public:
    static constexpr float frametime = 0.033f;

    static void Reflect(ClassBuilder<EffectShow>& c);

    float starttime = 0.0f;
    float nowtime = 0.0f;
    Handle<Animator> avatar;
    Handle<Animation> animation;
    std::string animationname;
    std::vector<float> delaytime;
    std::vector<Handle<SceneObject>> delayobj;

protected:
    void OnEnable() override;
    void Update() override;

private:
    std::size_t Pairs() const { return std::min(delaytime.size(), delayobj.size()); }
};

}  // namespace tessary
