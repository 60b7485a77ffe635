#pragma once
// AnimationEventView: a character's animation events relayed to the scripts, and two of its looks.
//
// Clip events (function name -> chunk, slots 0..3; "object" is the character's scene object):
//   SkillAction               object, float, int, string   "AnimationEvent.SkillAction()"
//   HidePlayer, TimeScale, EffectPlay, PlaySound, NextAction, CameraShake
//                             object, int, float, string   "AnimationEvent.<same name>()"
//   SkillActionShoot          object, int, float, string   "AnimationEvent.ActionShoot()"
//   SkillActionSequenceShoot  object, int, float, string   "AnimationEvent.ActionSequenceShoot()"
//   ShowPlayer                object, int, float           "AnimationEvent.ShowPlayer()"
//   Rush, Back, ActionEnd     object, int                  "AnimationEvent.<same name>()"
// Slots a relay does not write keep the previous relay's values (AnimationRelay.h).
//
// Looks: `dead` fades "_Alpha" down by `fadespeed` per renderer per frame; `revive` restores it
// once; Ice() puts the ice texture and tint on every material slot, BackToIce() the textures
// collected on the first frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/MaterialPropertyBlock.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

struct AnimationEvent;
class Renderer;
class Texture;

class AnimationEventView : public Behaviour {
    TESSARY_COMPONENT(AnimationEventView, Behaviour)

public:
    std::vector<std::shared_ptr<Texture>> maintextures;
    std::vector<Handle<Renderer>> mat;
    bool dead = false;
    bool revive = false;
    float fadespeed = 0.01f;
    float curvalue = 1.0f;
    MaterialPropertyBlock block;

    static constexpr const char* IceTextureName = "Common/tex/ef_bingdong01.png";
    // The ice texture, loaded once from the effect assets (null when it cannot be loaded).
    static const std::shared_ptr<Texture>& icetexture();

    void Ice();
    void BackToIce();

    // Clip event receivers.
    void SkillAction(const AnimationEvent& e);
    void HidePlayer(const AnimationEvent& e);
    void Rush(const AnimationEvent& e);
    void Back(const AnimationEvent& e);
    void TimeScale(const AnimationEvent& e);
    void EffectPlay(const AnimationEvent& e);
    void ActionEnd(const AnimationEvent& e);
    void SkillActionShoot(const AnimationEvent& e);
    void SkillActionSequenceShoot(const AnimationEvent& e);
    void ShowPlayer(const AnimationEvent& e);
    void PlaySound(const AnimationEvent& e);
    void NextAction(const AnimationEvent& e);
    void CameraShake(const AnimationEvent& e);
    void enterAttackEvent(const AnimationEvent&) {}
    void Stay(const AnimationEvent&) {}
    void stay(const AnimationEvent& e);
    void DispatchEvent(const std::string&) {}

    static void RegisterEvents();
    static void Reflect(ClassBuilder<AnimationEventView>& c);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CollectTextures();
    void SetAlphaOnAll(float alpha);
    bool collected_ = false;
    static inline std::shared_ptr<Texture> iceTexture_;
    static inline bool iceLoaded_ = false;
};

}  // namespace tessary
