/*
 * Drives idle wandering as a small state machine stepped once per frame. Update asks
 * StatusFinished whether the current state is over and, if so, enters the other one. EnterMove and
 * EnterIdle prepare what StatusFinished tests next, a target position or an end time. The centre
 * should be set before StartStatus, since the next active Update already picks a target from it.
 */
#include "actors/NpcHook.h"

#include "platform/anim/Animator.h"
#include "platform/random/Random.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace tessary {

// _isStart and _status are left alone, so an NPC enabled again resumes the state it was in. An
// idle whose end time passed in between ends at the next Update.
void NpcHook::OnEnable() {
    isDisable_ = false;
    _animator = sceneObject()->GetComponentInChildren<Animator>(true);
}

// None counts as finished, so the next active Update enters Move. Calling this during a walk or a
// pause drops it and picks a new target.
void NpcHook::StartStatus() {
    _isStart = true;
    _status = NpcIdleStatus::None;
}

void NpcHook::Update() {
    if (!_isStart || isDisable_) return;
    if (!StatusFinished()) return;
    if (_status == NpcIdleStatus::Move)
        EnterIdle();
    else
        EnterMove();
}

// Not a pure query: in the Move state it also takes this frame's step, so a second call in the
// same frame would move the NPC twice.
bool NpcHook::StatusFinished() {
    switch (_status) {
        case NpcIdleStatus::Move: {
            Transform* t = transform();
            const Vector3 position = t->position();
            const Vector3 toTarget = _targetPosition - position;
            const float distance = toTarget.magnitude();
            const float step = moveSpeed * static_cast<float>(Time::deltaTime());
            // Clamped to the distance left: an overshoot would leave the NPC beyond its target.
            if (distance > 0.0f) t->SetPosition(step >= distance ? _targetPosition : position + toTarget / distance * step);
            // Uses the distance measured before the step. With 0.3 left and a step of 0.5 the NPC
            // lands on the target but this returns false; the next frame measures 0 and returns
            // true.
            return distance < _minDistance;
        }
        case NpcIdleStatus::Idle: return Time::time() > _endTime;
        case NpcIdleStatus::None: return true;
    }
    return true;
}

void NpcHook::EnterMove() {
    _status = NpcIdleStatus::Move;
    // The circle's y becomes world z, keeping the centre's height. With radius 3, centre (10, 2,
    // 5) and circle point (0.5, -0.2), the target is (11.5, 2, 4.4).
    const Vector2 offset = Random::Default().insideUnitCircle() * moveRadius;
    _targetPosition = {_centerPosition.x + offset.x, _centerPosition.y, _centerPosition.z + offset.y};
    Transform* t = transform();
    // Skips turning when the target is within about 0.00001 units, where there is no usable
    // direction to face.
    if ((_targetPosition - t->position()).sqrMagnitude() > 1e-10f) t->LookAt(_targetPosition);
    PlayTrigger("run");
}

void NpcHook::EnterIdle() {
    _status = NpcIdleStatus::Idle;
    _startTime = static_cast<float>(Time::time());
    // With durations 2 and 5, an idle begun at time 100 ends between 102 and 105.
    _endTime = _startTime + Random::Default().Range(minDuration, maxDuration);
    PlayTrigger("idle");
}

void NpcHook::PlayTrigger(const char* name) {
    Animator* animator = _animator.TryGet();
    if (!animator) return;
    // The name serves both as the trigger and as the state name on layer 0, so the two must match
    // in the animator for this early exit to work.
    if (animator->GetCurrentAnimatorStateInfo(0).IsName(name)) return;
    animator->ResetTrigger(name);
    animator->SetTrigger(name);
}

void NpcHook::Reflect(ClassBuilder<NpcHook>& c) {
    c.Doc("Idle wandering of an NPC round a centre: walk to a random point, pause, repeat.");
    c.Enum<NpcIdleStatus>("NpcIdleStatus")
        .Value("None", NpcIdleStatus::None)
        .Value("Idle", NpcIdleStatus::Idle)
        .Value("Move", NpcIdleStatus::Move);
    c.Field("moveRadius", &NpcHook::moveRadius);
    c.Field("minMoveDistance", &NpcHook::minMoveDistance);
    c.Field("minDuration", &NpcHook::minDuration);
    c.Field("maxDuration", &NpcHook::maxDuration);
    c.Field("moveSpeed", &NpcHook::moveSpeed).Doc("units per second");
    c.Property("status", +[](const NpcHook& h) { return h._status; });
    c.Property("targetPosition", +[](const NpcHook& h) { return h._targetPosition; });
    c.Property("centerPosition", +[](const NpcHook& h) { return h._centerPosition; });
    c.Property("isStart", +[](const NpcHook& h) { return h._isStart; });
    c.Property("isDisable", &NpcHook::isDisable, &NpcHook::SetIsDisable).Doc("cleared whenever the component is enabled");
    c.Method("SetCenterPosition", &NpcHook::SetCenterPosition).Args({"center"});
    c.Method("StartStatus", &NpcHook::StartStatus);
}

}  // namespace tessary
