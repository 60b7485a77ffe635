#pragma once
// FloatingText: the step list shared by FloatingShow (position, scale and colour offsets) and
// Formating2 (canvas-group alpha). Configuration only: each FloatingItem is one timed step whose
// curves are evaluated over u in [0, 1) and multiplied by the step's amplitudes.
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

struct FloatingItem {
    AnimationCurve ScaleCurve;
    Vector3 Scaledirection;
    AnimationCurve AlphaTransCurve;
    Vector4 Alphadirection;
    AnimationCurve PosCurve;
    Vector3 Transdirection;
    float duration = 0.0f;

    friend bool operator==(const FloatingItem&, const FloatingItem&) = default;
    static void Reflect(ClassBuilder<FloatingItem>& c);
};

class FloatingText : public Behaviour {
    TESSARY_COMPONENT(FloatingText, Behaviour)

public:
    static void Reflect(ClassBuilder<FloatingText>& c);

    std::vector<FloatingItem> floatitems;
};

// Curve parameter of a step `played` seconds in: played / duration, or 1 for a step without
// length (such a step is at its end at once instead of dividing by zero).
inline float StepProgress(float speed, float played, float start, float duration) {
    return duration > 0.0f ? speed * (played - start) : 1.0f;
}

}  // namespace tessary
