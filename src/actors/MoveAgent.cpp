/*
 * Walks a character along navigation-mesh corners, with optional timed turns before and after the
 * walk. A destination call fills paths and resets moveindex; Step, run every frame, moves towards
 * the corner after moveindex and starts the closing turn at the last one. Rotation runs as a
 * coroutine beside Step: _isMove holds the walk back during the opening turn, and Complete
 * releases it. _moveStatus records what scripts were last told, so MoveAction is called on
 * changes. Input held outside the UI cancels both the walk and the turns.
 */
#include "actors/MoveAgent.h"

#include <algorithm>

#include "actors/ActorInput.h"
#include "actors/CameraControl.h"
#include "actors/DefineMove.h"
#include "actors/MoverBase.h"
#include "actors/PathLength.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/tasks/Waits.h"

namespace tessary {

// Scratch result shared by all agents; RequestPath takes the corners out right after each
// calculation, so nothing may rely on it later.
NavMeshPath MoveAgent::navpath;

namespace {

constexpr float kLevelPitch = 0.1f;
constexpr float kShortest = 0.001f;

// Yaw-only facing. A direction with almost no horizontal part, such as a point straight above, has
// no usable heading, so the current rotation is kept.
Quaternion FacingFlat(const Vector3& direction, const Quaternion& current) {
    Vector3 flat = direction;
    flat.y = 0.0f;
    return flat.sqrMagnitude() > 1e-10f ? Quaternion::LookRotation(flat) : current;
}

bool SteeringKeyHeld() {
    return Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::S) ||
           Input::GetKey(KeyCode::D);
}

// Any key, button or touch held outside the UI. The keys of a keyboard driver on the same object
// steer the walk rather than end it.
bool HeldOutsideUI(const SceneObject& object) {
    const MoverBase* driver = object.GetComponent<MoverBase>();
    // While the driver is enabled and a steering key is down, other keys are ignored too; mouse
    // buttons and touches still count.
    const bool keys = Input::anyKey() && !(driver && driver->isActiveAndEnabled() && SteeringKeyHeld());
    const bool held = keys || Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2) ||
                      Input::touchCount() > 0;
    return held && !PointerOverUI();
}

}  // namespace

bool MoveAgent::RequestPath(const Vector3& dest) {
    targetpos = dest;
    // Any status but PathInvalid is accepted. On failure paths is emptied, which Step treats as
    // nothing to walk, and _moveDistance keeps its previous value.
    const bool found = NavMesh::CalculatePath(transform()->position(), dest, DefineMove::GroundLayerMask(), navpath) &&
                       navpath.status() != NavMeshPathStatus::PathInvalid;
    if (found) {
        paths = navpath.corners();
        _moveDistance = CornerPathLength(paths);
    } else {
        paths.clear();
    }
    return found;
}

void MoveAgent::StoreCamera(Camera* camera) {
    CameraControl* control = camera ? camera->sceneObject()->GetComponent<CameraControl>() : nullptr;
    // The camera is kept only together with its CameraControl, so the two handles are set or
    // cleared as a pair.
    rotateCamera = control ? camera : nullptr;
    cameraControl = control;
}

void MoveAgent::SetDestination(const Vector3& dest, Camera* camera) {
    // Must come first: a closing turn left running would end in FinishWalk and clear the new path.
    StopRotations();
    RequestPath(dest);
    moveindex = 0;
    _isMove = true;
    StoreCamera(camera);
}

void MoveAgent::SetTargetDestination(const Vector3& dest, Camera* targetCamera, Transform* target) {
    StopRotations();
    targetpos = dest;
    // The stop is reported before RequestPath overwrites _moveDistance, so the script gets the
    // length of the walk that is ending.
    if (_moveStatus) {
        ChangeMoveStatus(false, _moveDistance);
        _moveStatus = false;
    }
    RequestPath(dest);
    moveindex = 0;
    _moveTargetTransform = target;
    StoreCamera(targetCamera);
    if (!target) {
        _isMove = true;
        return;
    }
    // Step will not walk until the opening turn completes and sets this back to true.
    _isMove = false;
    beforeRotation_ = StartCoroutine(Rotation(Completion::StartWalking, 0.0f, RotateStartWaitTime, false));
}

void MoveAgent::SetMoveSpeed(float newSpeed) {
    speed = newSpeed;
    const bool moving = newSpeed > 0.0f;
    if (moving != _moveStatus) {
        ChangeMoveStatus(moving, _moveDistance);
        _moveStatus = moving;
    }
}

void MoveAgent::StopMove() {
    paths.clear();
    moveindex = 0;
    if (_moveStatus) {
        ChangeMoveStatus(false, _moveDistance);
        _moveStatus = false;
    }
    _moveTargetTransform = nullptr;
    StopRotations();
}

// Only calls the script. Callers compare and update _moveStatus themselves, which is what keeps
// repeated reports away.
void MoveAgent::ChangeMoveStatus(bool moveStatus, float distance) {
    if (MoveAction) MoveAction.Call(moveStatus, distance);
}

// Covers the whole coroutine, including the waits before and after the turning itself.
bool MoveAgent::IsRotating() const { return IsCoroutineRunning(beforeRotation_) || IsCoroutineRunning(afterRotation_); }

void MoveAgent::StopRotations() {
    StopCoroutine(beforeRotation_);
    StopCoroutine(afterRotation_);
    beforeRotation_ = {};
    afterRotation_ = {};
}

void MoveAgent::FinishWalk() {
    // Set to true because the opening turn may have been cancelled while it held the walk back; a
    // later walk must not stay blocked.
    _isMove = true;
    moveindex = 0;
    paths.clear();
}

void MoveAgent::Complete(Completion completion) {
    if (completion == Completion::StartWalking) {
        _isMove = true;
    } else {
        FinishWalk();
    }
}

// The point to look at: the target once within towardTargetDistance, otherwise the next corner,
// clamped to the last. With 3 corners, moveindex 1 gives paths[2], and so does moveindex 2. With
// no path it returns the agent's own position, which FacingFlat turns into "keep the current
// rotation".
Vector3 MoveAgent::FacingPoint() const {
    const Transform* target = _moveTargetTransform.TryGet();
    const Vector3 position = transform()->position();
    if (target && Vector3::Distance(target->position(), position) <= towardTargetDistance) return target->position();
    if (paths.empty()) return position;
    const std::size_t index = std::min(static_cast<std::size_t>(moveindex + 1), paths.size() - 1);
    return paths[index];
}

void MoveAgent::Update() { Step(static_cast<float>(world()->time().deltaTime())); }

void MoveAgent::OnDestroy() { MoveAction = LuaFunction(); }

void MoveAgent::Step(float deltaTime) {
    if (HeldOutsideUI(*sceneObject())) {
        StopRotations();
        FinishWalk();
    }
    // Also where cancelled walks and failed path searches end: the stop is reported once, and
    // later frames do nothing.
    if (paths.empty()) {
        if (_moveStatus) {
            ChangeMoveStatus(false, _moveDistance);
            _moveStatus = false;
        }
        return;
    }
    const int count = static_cast<int>(paths.size());
    // Tested before _isMove, so a path with a single corner ends at once, even during its opening
    // turn.
    if (moveindex >= count - 1) {
        StopRotations();
        if (_moveStatus) {
            ChangeMoveStatus(false, _moveDistance);
            _moveStatus = false;
        }
        afterRotation_ = StartCoroutine(Rotation(Completion::FinishWalk, RotateEndWaitTime, 0.0f, true));
        return;
    }
    if (!_isMove) return;
    if (!_moveStatus) {
        ChangeMoveStatus(true, _moveDistance);
        _moveStatus = true;
    }
    Transform* self = transform();
    const Vector3 next = paths[static_cast<std::size_t>(moveindex + 1)];
    if (rotateCamera.TryGet() && cameraControl.TryGet()) {
        const Quaternion facing = FacingFlat(FacingPoint() - self->position(), self->rotation());
        // Turns by a fraction of the remaining angle, so it slows as it nears: rotateSpeed 5 with
        // a 0.02 s frame closes a tenth of the gap.
        self->SetRotation(Quaternion::Slerp(self->rotation(), facing, rotateSpeed * deltaTime));
        cameraControl->ChangeCameraXRotate(kLevelPitch);
    }
    const Vector3 v = next - self->position();
    // Already on the corner, so there is no direction to step in; the corner counts as passed.
    if (v == Vector3::zero()) {
        ++moveindex;
        Log::Error("dest return");
        return;
    }
    const Vector3 step = v.normalized() * (speed * deltaTime);
    // A corner within one step counts as reached without moving this frame, which avoids
    // overshooting. At speed 5 and 0.02 s the step is 0.1, so from 0.08 away the agent stays put
    // and next heads for the following corner.
    if (v.magnitude() <= step.magnitude()) {
        ++moveindex;
    } else {
        self->Translate(step, Space::World);
    }
}

Task MoveAgent::Rotation(Completion completion, float firstWait, float endWait, bool last) {
    // Cleared before the first wait, so that later Steps find no path and do not take the arrival
    // branch again.
    if (last) paths.clear();
    co_await NextFrame{};
    // Asked again after each early wait, because the camera, its control or the target may be
    // destroyed meanwhile. If one is missing the turn is skipped, but Complete still runs so the
    // walk state does not hang.
    const auto missing = [this] {
        return !rotateCamera.TryGet() || !cameraControl.TryGet() || !_moveTargetTransform.TryGet() ||
               !cameraControl->GetCameraOffsetX();
    };
    if (missing()) {
        Complete(completion);
        co_return;
    }
    if (firstWait > kShortest) co_await Seconds{firstWait};
    if (missing() || (!last && paths.empty())) {
        Complete(completion);
        co_return;
    }
    const float rate = rotateSpeedBeforeMove;
    {
        Transform* pivot = cameraControl->GetCameraOffsetX();
        const Quaternion from = pivot->localRotation();
        const Quaternion to = Quaternion::Euler(kLevelPitch, 0.0f, 0.0f);
        // Degrees over degrees per second: 90 at a rate of 180 takes 0.5 s. A rate of zero or less
        // gives 0, which skips the turn.
        const float duration = rate > 0.0f ? Quaternion::Angle(from, to) / rate : 0.0f;
        if (duration > kShortest) {
            for (float elapsed = 0.0f; elapsed < duration;) {
                // The pivot is fetched again each frame, since it may vanish between frames; the
                // timing then runs on without it.
                if (Transform* p = cameraControl.TryGet() ? cameraControl->GetCameraOffsetX() : nullptr) {
                    p->SetLocalRotation(Quaternion::Slerp(from, to, elapsed / duration));
                }
                elapsed += static_cast<float>(world()->time().deltaTime());
                co_await NextFrame{};
            }
            // The loop ends before the fraction reaches 1, so the exact end pose is set here.
            if (Transform* p = cameraControl.TryGet() ? cameraControl->GetCameraOffsetX() : nullptr) {
                p->SetLocalRotation(to);
            }
        }
    }
    {
        Transform* self = transform();
        const Quaternion from = self->rotation();
        // Worked out after the camera has levelled and then fixed for the whole turn. In the
        // closing turn paths is empty, so the body turns only if the target is within
        // towardTargetDistance.
        const Quaternion to = FacingFlat(FacingPoint() - self->position(), from);
        const float duration = rate > 0.0f ? Quaternion::Angle(from, to) / rate : 0.0f;
        if (duration > kShortest) {
            for (float elapsed = 0.0f; elapsed < duration;) {
                self->SetRotation(Quaternion::Slerp(from, to, elapsed / duration));
                elapsed += static_cast<float>(world()->time().deltaTime());
                co_await NextFrame{};
            }
            self->SetRotation(to);
        }
    }
    if (endWait > kShortest) co_await Seconds{endWait};
    Complete(completion);
}

void MoveAgent::Reflect(ClassBuilder<MoveAgent>& c) {
    c.Doc("Walks its character along a navigation path, turning in timed tasks before and after.");
    c.Field("speed", &MoveAgent::speed).Doc("units per second");
    c.Field("paths", &MoveAgent::paths).Usage(kUsageScript).Doc("corners of the current path");
    c.Field("targetpos", &MoveAgent::targetpos).Usage(kUsageScript);
    c.Field("moveindex", &MoveAgent::moveindex).Usage(kUsageScript).Doc("index of the corner just passed");
    c.Field("rotateSpeed", &MoveAgent::rotateSpeed).Doc("steering rate while walking");
    c.Field("towardTargetDistance", &MoveAgent::towardTargetDistance);
    c.Field("rotateSpeedBeforeMove", &MoveAgent::rotateSpeedBeforeMove).Doc("degrees per second of the turns");
    c.Field("MoveAction", &MoveAgent::MoveAction).Doc("called with (moving, pathLength)");
    c.Field("RotateStartWaitTime", &MoveAgent::RotateStartWaitTime).Doc("seconds after the turn before walking");
    c.Field("RotateEndWaitTime", &MoveAgent::RotateEndWaitTime).Doc("seconds after arriving before the turn");
    c.Property("MoveStatus", &MoveAgent::MoveStatus);
    c.Property("IsRotating", &MoveAgent::IsRotating).Doc("a before- or after-walk turn is running");
    c.Method("SetDestination", &MoveAgent::SetDestination).Args({"dest", "rotateCamera"});
    c.Method("SetTargetDestination", &MoveAgent::SetTargetDestination).Args({"dest", "targetCamera", "target"});
    c.Method("SetMoveSpeed", &MoveAgent::SetMoveSpeed).Args({"speed"});
    c.Method("StopMove", &MoveAgent::StopMove);
    // A direct call from a script runs MoveAction but leaves _moveStatus alone, so Step carries on
    // from the state it had.
    c.Method("ChangeMoveStatus", &MoveAgent::ChangeMoveStatus).Args({"moveStatus", "distance"});
}

}  // namespace tessary
