#pragma once
// CompassPointTargetX: turns a compass needle (local x angle, the compass body being its parent) so
// that it points at a target object, with a wobble of +-shakeOffset degrees ping-ponging at
// shakeTimeSpeed cycles per second.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class CompassPointTargetX : public Behaviour {
    TESSARY_COMPONENT(CompassPointTargetX, Behaviour)

public:
    Handle<Transform> point;
    Handle<Transform> syncTarget;
    float shakeOffset = 1.0f;
    float shakeTimeSpeed = 1.0f;
    float _yAngle = 0.0f;
    float _tmpOffset = 0.0f;
    float _shakeDistance = 0.0f;

    void SetData(float angle, float speed) {
        shakeOffset = angle;
        shakeTimeSpeed = speed;
    }
    void SetPoint(Transform* needle);
    void SetTargetObject(SceneObject* go);
    // Advances the wobble by `dt` seconds and returns its angle.
    float Wobble(float dt);

    static void Reflect(ClassBuilder<CompassPointTargetX>& c);

protected:
    void Update() override;
};

}  // namespace tessary
