#pragma once
// Formating2: drives the alpha of its node's canvas group through the steps of a FloatingText, one
// physics step at a time: alpha = curve(u) x Alphadirection.w + 1, so w = -1 with a curve rising
// from 0 to 1 fades from opaque to clear. Disabling starts over at the first step next time.
#include "platform/math/AnimationCurve.h"
#include "platform/math/Vector4.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class CanvasGroup;
class FloatingText;

class Formating2 : public Behaviour {
    TESSARY_COMPONENT(Formating2, Behaviour)

public:
    static void Reflect(ClassBuilder<Formating2>& c);

    Handle<FloatingText> floatcfg;
    int index = 0;
    Handle<CanvasGroup> _canvasGroup;
    float timer = 0.0f;
    float timeBase = 0.0f;
    AnimationCurve alphaCurve;
    float speed = 0.0f;
    float duration = 0.0f;
    Vector4 alphaDirection;

protected:
    void OnEnable() override;
    void OnDisable() override { index = 0; }
    void FixedUpdate() override;

private:
    void StartStep();
};

}  // namespace tessary
