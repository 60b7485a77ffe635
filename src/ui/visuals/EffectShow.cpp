/*
 * Plays an effect's animation from OnEnable and reveals its parts one after another from Update,
 * by comparing time since enabling with each part's delay. Disabling and enabling the object runs
 * the whole sequence again.
 */
#include "ui/visuals/EffectShow.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {

void EffectShow::OnEnable() {
    starttime = 0.0f;
    nowtime = 0.0f;
    if (Animator* a = avatar.TryGet()) {
        // Clears a trigger still pending from an earlier showing before setting it afresh.
        a->ResetTrigger(animationname);
        a->SetTrigger(animationname);
    }
    if (Animation* a = animation.TryGet()) a->Play(animationname);
    for (std::size_t i = 0; i < Pairs(); ++i) {
        if (SceneObject* o = delayobj[i].TryGet()) o->SetActive(false);
    }
}

void EffectShow::Update() {
    for (std::size_t i = 0; i < Pairs(); ++i) {
        SceneObject* o = delayobj[i].TryGet();
        // A delay of 10 means 0.33 s. Since activeSelf is checked each frame, a part that other
        // code switches off after its delay comes back on at the next Update.
        if (o && !o->activeSelf() && nowtime >= delaytime[i] * frametime) o->SetActive(true);
    }
    // Added after the loop, so the first Update compares against 0 and parts with zero delay
    // appear in it.
    nowtime += static_cast<float>(world()->time().deltaTime());
}

void EffectShow::Reflect(ClassBuilder<EffectShow>& c) {
    c.Doc("Restarts an effect's animation when shown and switches its parts on after delays in frames.");
    c.Field("avatar", &EffectShow::avatar).Doc("optional animator: trigger animationname");
    c.Field("animation", &EffectShow::animation).Doc("optional legacy animation: clip animationname");
    c.Field("animationname", &EffectShow::animationname);
    c.Field("delaytime", &EffectShow::delaytime).Doc("delays in steps of 0.033 s");
    c.Field("delayobj", &EffectShow::delayobj).Doc("one part per delay");
    c.Field("starttime", &EffectShow::starttime, kUsageScript);
    c.Field("nowtime", &EffectShow::nowtime, kUsageScript).Doc("seconds since shown");
    c.StaticProperty("frametime", +[] { return frametime; });
}

}  // namespace tessary
