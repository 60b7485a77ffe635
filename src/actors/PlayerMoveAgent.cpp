/*
 * Takes a path from the navigation mesh and moves a character along it, one step per frame.
 * SetDestination copies the corners, reports the start and sets two flags that act as the state:
 * with moveFlag and rotateFlag both set, Step runs the opening turn; with moveFlag alone it walks;
 * with rotateFlag alone it runs the closing turn; with neither it reports the end and goes idle.
 * m_MoveStatus gates all of this, so a frozen walk keeps its flags, corner index and turn time
 * until it resumes.
 */
#include "actors/PlayerMoveAgent.h"

#include <cmath>

#include "actors/CameraControl.h"
#include "actors/DefineMove.h"
#include "actors/PathLength.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary::CustomMove {

int PlayerMoveAgent::LayerGround = NavMesh::AllAreas;
// Scratch result shared by all agents. SetDestination copies the corners into movePath at once, so
// a later query by another agent does not disturb a walk under way.
NavMeshPath PlayerMoveAgent::m_NavMeshPath;

namespace {

constexpr float kNoTurnDegrees = 5.0f;
constexpr float kCornerReached = 0.1f;

Vector3 Flat(Vector3 v) {
    v.y = 0.0f;
    return v;
}

// The rotation facing along `direction` flattened; `current` when it has no horizontal part.
Quaternion Facing(const Vector3& direction, const Quaternion& current) {
    const Vector3 flat = Flat(direction);
    // The limit applies to the squared length, so a horizontal part of 0.00001 or less counts as
    // no direction.
    return flat.sqrMagnitude() > 1e-10f ? Quaternion::LookRotation(flat) : current;
}

}  // namespace

// The mask is static: one Awake sets it for all agents, and until then queries accept all areas.
void PlayerMoveAgent::Awake() { LayerGround = DefineMove::GroundLayerMask(); }

// Measures the whole stored path rather than what is left of it, so the start and end reports of
// one walk carry the same length.
float PlayerMoveAgent::PathLength() const { return CornerPathLength(movePath); }

void PlayerMoveAgent::ReportMove(bool moving) {
    if (MoveAction) MoveAction.Call(moving, PathLength());
}

void PlayerMoveAgent::ReportHand(bool walking) {
    if (ChangeHandStatusAction) ChangeHandStatusAction.Call(walking, PathLength());
}

// A frozen walk already reads as false, so passing false here drops it without a report, while
// StopMove would report its end.
void PlayerMoveAgent::SetMoveStatus(bool value) {
    frozen_ = false;
    if (value == m_MoveStatus) return;
    m_MoveStatus = value;
    ReportMove(value);
    moveFlag = true;
    rotateFlag = true;
}

void PlayerMoveAgent::SetMoveSpeed(float speed) {
    moveSpeed = speed;
    // Freezes and resumes the walk under way, silently; an idle agent stays idle (resuming a walk
    // that is over would report a phantom arrival).
    if (speed > 0.0f) {
        // Step picks up at the same corner, or at the same point of a timed turn, because freezing
        // touches nothing but the status.
        if (frozen_) m_MoveStatus = true;
        frozen_ = false;
    } else if (m_MoveStatus) {
        m_MoveStatus = false;
        frozen_ = true;
    }
}

void PlayerMoveAgent::StopMove() {
    // A walk frozen by SetMoveSpeed(0) is still a walk: its end is reported too.
    if (!m_MoveStatus && !frozen_) return;
    frozen_ = false;
    ReportMove(false);
    rotateFlag = true;
    moveFlag = true;
    m_MoveStatus = false;
}

bool PlayerMoveAgent::SetDestination(const Vector3& dest, Camera* rotationCamera, Transform* target) {
    // Cleared before the query, so a failed query leaves the agent idle even if it was walking.
    m_MoveStatus = false;
    frozen_ = false;
    if (!NavMesh::CalculatePath(transform()->position(), dest, LayerGround, m_NavMeshPath) ||
        m_NavMeshPath.status() == NavMeshPathStatus::PathInvalid || m_NavMeshPath.corners().empty()) {
        return false;
    }
    movePath = m_NavMeshPath.corners();
    // Comes after movePath is replaced, so the reported length is that of the new path.
    // MoveStatus() still reads false inside this callback.
    ReportMove(true);
    rotateFlag = true;
    m_MoveStatus = true;
    moveFlag = true;
    // Corner 0 is where the path starts, so the first leg leads to corner 1.
    moveIndex = 1;

    m_MoveTargetTransform = target;
    CameraControl* control = rotationCamera ? rotationCamera->sceneObject()->GetComponent<CameraControl>() : nullptr;
    // Kept only together with a CameraControl. WalkStep steers the character only while both
    // handles resolve; otherwise it moves without turning.
    targetCamera = control ? rotationCamera : nullptr;
    targetCameraControl = control;
    CameraRotateXTransform = control ? control->GetCameraOffsetX() : nullptr;
    // A one-corner path (already at the destination) has no first leg to face: it goes straight to
    // the arrival.
    if (target && control && CameraRotateXTransform.TryGet() && movePath.size() >= 2) {
        PrepareLookRotation();
    } else {
        rotateFlag = false;
        rotateXFlag = false;
        rotateYFlag = false;
        ReportHand(true);
    }
    return true;
}

void PlayerMoveAgent::PrepareLookRotation() {
    Transform* pivot = CameraRotateXTransform.Get();
    Transform* self = transform();
    sourceRotationX = pivot->localRotation();
    destRotationX = Quaternion::identity();
    sourceRotationY = self->localRotation();
    // Reads corner 1, which is why SetDestination calls this only for paths of two corners or
    // more.
    destRotationY = Facing(movePath[1] - self->position(), sourceRotationY);
    const float angle =
        Quaternion::Angle(sourceRotationX, destRotationX) + Quaternion::Angle(sourceRotationY, destRotationY);
    if (angle <= kNoTurnDegrees) {
        rotateFlag = false;
        return;
    }
    rotateXFlag = true;
    rotateYFlag = true;
    currentTime = 0.0f;
    // Both rotations share one duration taken from the sum of their angles. With 20 degrees of
    // pitch, 60 of heading and rotateSpeed1 at 80, the turn lasts 80 / 80 = 1 second.
    rotateDuration = rotateSpeed1 > 0.0f ? angle / rotateSpeed1 : 0.0f;
    rotateFlag = true;
}

void PlayerMoveAgent::PrepareFacingTurn() {
    Transform* target = m_MoveTargetTransform.TryGet();
    // rotateFlag is already false here, since WalkStep runs only in that state, so without a
    // target the next Step ends the walk.
    if (!target) return;
    Transform* self = transform();
    sourceRotationY = self->localRotation();
    destRotationY = Facing(target->position() - self->position(), sourceRotationY);
    const float angle = Quaternion::Angle(sourceRotationY, destRotationY);
    if (angle <= kNoTurnDegrees) {
        rotateFlag = false;
        return;
    }
    // Only the character turns this time; the camera pivot keeps its rotation.
    rotateXFlag = false;
    rotateYFlag = true;
    currentTime = 0.0f;
    rotateDuration = rotateSpeed1 > 0.0f ? angle / rotateSpeed1 : 0.0f;
    rotateFlag = true;
}

void PlayerMoveAgent::Update() { Step(static_cast<float>(world()->time().deltaTime())); }

void PlayerMoveAgent::Step(float deltaTime) {
    if (!m_MoveStatus) return;
    if (moveFlag) {
        if (rotateFlag) {
            TimedRotation(deltaTime);
        } else {
            WalkStep(deltaTime);
        }
        return;
    }
    if (rotateFlag) {
        TimedRotation(deltaTime);
        return;
    }
    // Neither flag is left, so walk and closing turn are both over. This comes one Step after the
    // last of them, whatever ended it.
    ReportMove(false);
    rotateFlag = true;
    moveFlag = true;
    m_MoveStatus = false;
}

void PlayerMoveAgent::TimedRotation(float deltaTime) {
    Transform* pivot = CameraRotateXTransform.TryGet();
    // The time is advanced after it is used, so the first call shows t = 0. With a duration of 1 s
    // and frames of 0.4 s the calls show 0, 0.4 and 0.8, and the fourth lands on the end rotation.
    if (currentTime <= rotateDuration) {
        // A zero duration, from a rotateSpeed1 of 0 or less, gives t = 1 instead of dividing by
        // zero.
        const float t = rotateDuration > 0.0f ? currentTime / rotateDuration : 1.0f;
        if (rotateXFlag && pivot) pivot->SetLocalRotation(Quaternion::Slerp(sourceRotationX, destRotationX, t));
        if (rotateYFlag) transform()->SetLocalRotation(Quaternion::Slerp(sourceRotationY, destRotationY, t));
        currentTime += deltaTime;
        return;
    }
    // Land exactly on the end rotations: the last frame of the turn stops short of t = 1.
    if (rotateXFlag && pivot) pivot->SetLocalRotation(destRotationX);
    if (rotateYFlag) transform()->SetLocalRotation(destRotationY);
    rotateFlag = false;
    // moveFlag is still set only after the opening turn, so the closing turn does not announce a
    // second walking phase.
    if (moveFlag) ReportHand(true);
}

void PlayerMoveAgent::WalkStep(float deltaTime) {
    // Past the last corner means arrival. A one-corner path gets here on its first step, since
    // moveIndex starts at 1.
    if (moveIndex < 0 || moveIndex >= static_cast<int>(movePath.size())) {
        ReportHand(false);
        PrepareFacingTurn();
        // Cleared whether or not a turn was prepared: Step then either runs the closing turn or
        // ends the walk.
        moveFlag = false;
        return;
    }
    Transform* self = transform();
    const Vector3 position = self->position();
    const Vector3 corner = movePath[static_cast<std::size_t>(moveIndex)];
    // This distance includes height, unlike the step below. Reaching a corner uses up the frame;
    // movement goes on in the next one.
    if (Vector3::Distance(position, corner) < kCornerReached) {
        ++moveIndex;
        return;
    }
    const Vector3 d = Flat(corner - position);
    if (targetCamera.TryGet() && targetCameraControl.TryGet()) {
        // The factor is a share of the angle still left, so the turn eases out: at rotateSpeed2 =
        // 3 and a 0.02 s frame it closes 6 percent per frame.
        self->SetLocalRotation(
            Quaternion::Slerp(self->localRotation(), Facing(d, self->localRotation()), rotateSpeed2 * deltaTime));
    }
    Vector3 step = d.normalized() * (moveSpeed * deltaTime);
    // Never past the corner: a long frame or a fast walk would otherwise swing round it for ever.
    const float remaining = d.magnitude();
    // For example, speed 5 over a 0.1 s frame gives a step of 0.5; with 0.3 left the step becomes
    // d and ends right at the corner.
    if (step.magnitude() > remaining) step = d;
    float vertical = 0.0f;
    NavMeshHit hit;
    // Samples at the position before the step, within 1 unit. If no surface is found, the height
    // stays as it is.
    if (NavMesh::SamplePosition(position, hit, 1.0f, LayerGround)) vertical = hit.position.y - position.y;
    self->Translate(Vector3(step.x, vertical, step.z), Space::World);
}

void PlayerMoveAgent::Reflect(ClassBuilder<PlayerMoveAgent>& c) {
    c.Doc("Walks its character over the navigation mesh with timed turns before and after the walk.");
    c.StaticProperty("LayerGround", +[] { return PlayerMoveAgent::LayerGround; })
        .Doc("the area mask of path and surface queries (the \"ground\" layer)");
    c.Field("movePath", &PlayerMoveAgent::movePath).Usage(kUsageScript);
    c.Field("moveIndex", &PlayerMoveAgent::moveIndex).Usage(kUsageScript);
    c.Field("moveFlag", &PlayerMoveAgent::moveFlag).Usage(kUsageScript);
    c.Field("rotateFlag", &PlayerMoveAgent::rotateFlag).Usage(kUsageScript);
    c.Field("MoveAction", &PlayerMoveAgent::MoveAction).Doc("called with (moving, pathLength)");
    c.Field("ChangeHandStatusAction", &PlayerMoveAgent::ChangeHandStatusAction)
        .Doc("called with (true, pathLength) when the walking phase begins, (false, ...) at the last corner");
    c.Field("rotateSpeed1", &PlayerMoveAgent::rotateSpeed1).Doc("degrees per second of the timed turns");
    c.Field("rotateSpeed2", &PlayerMoveAgent::rotateSpeed2).Doc("steering rate while walking");
    // Writing this field changes only the pace. Freezing and resuming happen in SetMoveSpeed, so a
    // 0 written here leaves the walk active on the spot.
    c.Field("moveSpeed", &PlayerMoveAgent::moveSpeed).Doc("units per second");
    c.Property("MoveStatus", &PlayerMoveAgent::MoveStatus, &PlayerMoveAgent::SetMoveStatus)
        .Doc("a walk is active; setting a new value reports it through MoveAction");
    c.Property("PathLength", &PlayerMoveAgent::PathLength);
    c.Method("SetDestination", &PlayerMoveAgent::SetDestination)
        .Args({"dest", "rotationCamera", "target"})
        .Doc("false when no path leads there (nothing is reported)");
    c.Method("SetMoveSpeed", &PlayerMoveAgent::SetMoveSpeed).Args({"speed"}).Doc("0 freezes the walk, more resumes it");
    c.Method("StopMove", &PlayerMoveAgent::StopMove);
}

}  // namespace tessary::CustomMove
