/*
 * Each frame Update takes the target's bearing on the ground plane, subtracts it from the yaw of
 * the needle's parent, adds the wobble and writes the result as the needle's local x angle. Wobble
 * keeps its phase and direction in fields between frames, so it should be called once per frame.
 */
#include "actors/CompassPointTargetX.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace tessary {
namespace {

float ParentYaw(const Transform& needle) { return needle.parent() ? needle.parent()->eulerAngles().y : 0.0f; }

}  // namespace

void CompassPointTargetX::SetPoint(Transform* needle) {
    point = needle;
    if (needle) _yAngle = ParentYaw(*needle);
}

void CompassPointTargetX::SetTargetObject(SceneObject* go) { syncTarget = go ? go->transform() : nullptr; }

float CompassPointTargetX::Wobble(float dt) {
    // Only a shakeOffset of about 0.000001 leaves here. An offset of 0 goes on and yields 0 from
    // the lerp, with the phase still advancing.
    if (std::fabs(shakeOffset - 0.000001f) <= 0.000000001f) return 0.0f;
    // The direction is set only at the ends, so a new shakeTimeSpeed takes effect at the next
    // turn. The phase starts at 0, which sets the first direction.
    if (_tmpOffset >= 1.0f) {
        _tmpOffset = 1.0f;
        _shakeDistance = -shakeTimeSpeed;
    } else if (_tmpOffset <= 0.0f) {
        _tmpOffset = 0.0f;
        _shakeDistance = shakeTimeSpeed;
    }
    _tmpOffset = Mathf::Clamp01(_tmpOffset + _shakeDistance * dt);
    // With shakeOffset 1, a phase of 0.25 gives -0.5 degrees.
    return Mathf::LerpAngle(-shakeOffset, shakeOffset, _tmpOffset);
}

void CompassPointTargetX::Update() {
    Transform* needle = point.TryGet();
    const Transform* target = syncTarget.TryGet();
    if (!needle || !target) return;
    _yAngle = ParentYaw(*needle);
    Vector3 direction = target->position() - needle->position();
    direction.y = 0.0f;
    // The bearing is 0 along +z and 90 along +x. With a parent yaw of 90, a target along +x gives
    // a needle angle of 0 and one along +z gives 90.
    const float a = std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
    const float wobble = Wobble(static_cast<float>(Time::deltaTime()));
    needle->SetLocalEulerAngles({wobble + (_yAngle - a), 0.0f, 90.0f});
}

void CompassPointTargetX::Reflect(ClassBuilder<CompassPointTargetX>& c) {
    c.Doc("Turns a compass needle towards a target, with a wobble.");
    c.Field("point", &CompassPointTargetX::point);
    c.Field("syncTarget", &CompassPointTargetX::syncTarget);
    c.Field("shakeOffset", &CompassPointTargetX::shakeOffset).Doc("wobble in degrees");
    c.Field("shakeTimeSpeed", &CompassPointTargetX::shakeTimeSpeed).Doc("wobble cycles per second");
    c.Method("SetData", &CompassPointTargetX::SetData).Args({"angle", "speed"});
    c.Method("SetPoint", &CompassPointTargetX::SetPoint).Args({"needle"});
    c.Method("SetTargetObject", &CompassPointTargetX::SetTargetObject).Args({"go"});
}

}  // namespace tessary
