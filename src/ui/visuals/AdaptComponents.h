#pragma once
// Adaptation components that content authors put on effect, background and interface nodes.
//   EffectAdaptUI    when enabled, scales a flat effect to a UI rectangle: local scale
//                    (rect width x _3dToUISize.x, 1, rect height x _3dToUISize.y).
//   AdaptSprite      when created, stretches its sprite renderer's height by the ratio of the
//                    screen's height-to-width to the design's (defaultheight / defaultwidth).
//   ignoreTimeScale  on its first frame, switches every particle system on its node and below to
//                    real time.
//   UISetting        on its first frame, adds a graphic ray caster, an event system and a
//                    standalone input module to its node.
#include "platform/math/Vector2.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

class EffectAdaptUI : public Behaviour {
    TESSARY_COMPONENT(EffectAdaptUI, Behaviour)

public:
    static void Reflect(ClassBuilder<EffectAdaptUI>& c);

    Handle<RectTransform> _rect;
    Vector2 _3dToUISize{1.0f, 1.0f};

protected:
    void OnEnable() override;
};

class AdaptSprite : public Behaviour {
    TESSARY_COMPONENT(AdaptSprite, Behaviour)

public:
    static void Reflect(ClassBuilder<AdaptSprite>& c);
    // Applies the stretch to the renderer's authored size (what creation does).
    void Adapt();

    Handle<SpriteRenderer> render;
    float defaultwidth = 750.0f;
    float defaultheight = 1334.0f;
    Vector2 defaltsize;

protected:
    void Awake() override { Adapt(); }
};

// NOLINTNEXTLINE(readability-identifier-naming): the name content files use
class ignoreTimeScale : public Behaviour {
    TESSARY_COMPONENT(ignoreTimeScale, Behaviour)

public:
    static void Reflect(ClassBuilder<ignoreTimeScale>& c);
    static void Ignore(SceneObject* node);

protected:
    void Start() override { Ignore(sceneObject()); }
};

class UISetting : public Behaviour {
    TESSARY_COMPONENT(UISetting, Behaviour)

public:
    static void Reflect(ClassBuilder<UISetting>& c);

protected:
    void Start() override;
};

}  // namespace tessary
