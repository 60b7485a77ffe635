#pragma once
// FloatingShow: moves, scales and tints its node through the steps of a FloatingText, one physics
// step at a time. Each step adds curve(u) x amplitude to the node's values, where the base is the
// node's value minus the offset applied last; a new step zeroes the stored offsets while the node
// keeps the last one, so steps add up. Disabling puts the node back as it was when enabled.
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class FloatingText;
class Graphic;

class FloatingShow : public Behaviour {
    TESSARY_COMPONENT(FloatingShow, Behaviour)

public:
    static void Reflect(ClassBuilder<FloatingShow>& c);

    Handle<FloatingText> floatcfg;
    Handle<Graphic> graphic;
    Vector3 directionStrength{0, 1, 0};
    Vector3 ScaleStrength{0, 0, 0};
    Vector4 ColorStrength{0, 0, 0, 0};
    float Speed = 1.0f;
    AnimationCurve poscurve;
    AnimationCurve scalecurve;
    AnimationCurve colorcurve;
    float timebase = 0.0f;
    float timer = 0.0f;
    Vector3 thisPosition;
    Vector3 thisScale;
    Vector4 thisColor;
    Vector3 shakePosition;
    Vector3 shakeScale;
    Vector4 shakeColor;
    Vector3 defaultposition;
    Vector3 defaultscale;
    Color defaultColor;
    float duration = 0.0f;
    int index = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void StartStep();
    bool playing_ = false;  // enabled with a step list
};

}  // namespace tessary
