/*
 * Moves a camera in two stages per frame: Update blends a helper anchor towards the spot behind
 * and above the followed object, then StepInput places the camera itself from that anchor or from
 * a drag. Awake has to create the anchor and the drag pivot first, and SetLookAtObject supplies
 * the object and switches the camera on. Both stages can advance the same relativetime, which
 * Update sets back to zero when the target point moves. During a drag the camera hangs below the
 * pivot; release, OnEnable and OnDestroy put it back under its first parent.
 */
#include "actors/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "actors/ActorInput.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/path/WaypointMover.h"
#include "platform/path/WaypointPath.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {

Handle<CameraFollow> CameraFollow::instance_;

namespace {

// The scene's reference line of sight, used when no distance is authored.
float DefaultDistance() { return Vector3::Distance({242, 32, 196}, {270, 46, 199}); }

}  // namespace

void CameraFollow::Awake() {
    instance_ = this;
    camera = sceneObject()->GetComponent<Camera>();
    // Kept because a drag changes the parent; this is the one to go back to afterwards.
    _rootParent = transform()->parent();
    m_follow = world()->CreateObject("_follow")->transform();
    _rotateTmp = world()->CreateObject("_rotateTmp")->transform();
}

void CameraFollow::OnEnable() {
    // The default spans two fixed points that differ by (28, 14, 3), so it is sqrt(989), about
    // 31.4. It is stored in the field, so a later enable keeps it.
    if (distance < 1.0f) distance = DefaultDistance();
    updirection = Vector3::up() * height;
    // The camera stays off until SetLookAtObject has given the anchor a pose.
    if (Camera* cam = camera.TryGet()) cam->SetEnabled(false);
    // If the component was disabled in mid-drag, the camera is still below the pivot, so its
    // parent is restored before the drag flags are cleared.
    if (transform()->parent() != _rootParent.TryGet()) transform()->SetParent(_rootParent.TryGet(), true);
    isPress = false;
    isPressInit = false;
}

void CameraFollow::OnDestroy() {
    if (SceneObject* go = LookatObject.TryGet(); go && waypointHandler_ != 0) {
        if (auto* mover = go->GetComponent<WaypointMover>()) mover->RemoveWaypointChanged(waypointHandler_);
    }
    if (Transform* f = m_follow.TryGet()) Destroy(f->sceneObject());
    if (Transform* r = _rotateTmp.TryGet()) {
        // When only this component goes and its object stays, the camera must leave the pivot
        // first, or it would be destroyed along with it.
        if (transform()->parent() == r && !sceneObject()->IsBeingDestroyed()) transform()->SetParent(_rootParent.TryGet(), true);
        Destroy(r->sceneObject());
    }
}

// Puts the anchor at the given pose and leaves relativetime alone. Call ResetCameraRelative as
// well for a full blend from that pose: with 1 left over and an object standing still, the next
// Update puts the anchor straight at its goal. With a null go the camera is still switched on, but
// Update then does nothing.
void CameraFollow::SetLookAtObject(SceneObject* go, const Vector3& position, const Quaternion& rotation) {
    // The callback belongs to the old object's mover, so it is removed before LookatObject
    // changes; an id of 0 means none is registered.
    if (SceneObject* old = LookatObject.TryGet(); old && waypointHandler_ != 0) {
        if (auto* mover = old->GetComponent<WaypointMover>()) mover->RemoveWaypointChanged(waypointHandler_);
        waypointHandler_ = 0;
    }
    LookatObject = go;
    if (Transform* f = m_follow.TryGet()) f->SetPositionAndRotation(position, rotation);
    if (Camera* cam = camera.TryGet()) cam->SetEnabled(true);
    // Otherwise the first Update would compare against the previous object's point and restart the
    // blend.
    if (go) targetprepos = TargetPoint();
    if (go && isRegister) {
        if (auto* mover = go->GetComponent<WaypointMover>()) {
            // The callback holds a handle and not a raw pointer, so a waypoint reached after this
            // component is gone is ignored.
            Handle<CameraFollow> self = this;
            waypointHandler_ = mover->AddWaypointChanged([self](int index) {
                CameraFollow* follow = self.TryGet();
                Transform* anchor = follow ? follow->m_follow.TryGet() : nullptr;
                if (!anchor) return;
                follow->recordCameraPosition = anchor->position();
                follow->recordCameraQuaternion = anchor->rotation();
                follow->playPassPoint = index;
            });
        }
    }
}

void CameraFollow::Active(bool isactive) { sceneObject()->SetActive(isactive); }

Vector3 CameraFollow::GetPositon() const {
    const Transform* f = m_follow.TryGet();
    return f ? f->position() : Vector3::zero();
}

Quaternion CameraFollow::GetRotation() const {
    const Transform* f = m_follow.TryGet();
    return f ? f->rotation() : Quaternion::identity();
}

// Dereferences LookatObject without a check, so callers must first make sure that the object
// exists.
Vector3 CameraFollow::TargetPoint() const {
    const Transform* t = LookatObject->transform();
    return t->position() + t->forward() * offsetZ;
}

Vector3 CameraFollow::FollowPosition() const {
    const SceneObject* go = LookatObject.TryGet();
    // With distance 31.4 and height 11 this gives sqrt(989 - 121), about 29.5 units behind the
    // target point. The max keeps the square root from a negative input.
    if (!go) return Vector3::zero();
    // A height above the line of sight would leave nothing behind the object: stay straight above it.
    const float back = std::sqrt(std::max(0.0f, distance * distance - height * height));
    return TargetPoint() - go->transform()->forward() * back + Vector3::up() * height;
}

void CameraFollow::Update() {
    if (!LookatObject.TryGet()) return;
    Transform* anchor = m_follow.TryGet();
    if (!anchor) return;
    const float dt = static_cast<float>(world()->time().deltaTime());
    const Vector3 point = TargetPoint();
    // A moving target restarts the blend, so the anchor covers only one step's share of the gap
    // per frame and trails behind: with dt 0.02 and smoothtime 0.5 that is 0.04. Once the target
    // rests, the share grows to 1 and the anchor arrives.
    if (!(point == targetprepos)) {
        relativetime = 0.0f;
        targetprepos = point;
    }
    const Vector3 follow = FollowPosition();
    const float blendStep = smoothtime > 0.0f ? dt / smoothtime : 1.0f;
    relativetime = Mathf::Clamp01(relativetime + blendStep);
    anchor->SetPosition(Vector3::Lerp(anchor->position(), follow, relativetime));
    // The rotation depends on the position just set, so this has to come second.
    anchor->LookAt(point);
    StepInput(dt, follow);
}

void CameraFollow::StepInput(float deltaTime, const Vector3& follow) {
    Transform* self = transform();
    // Update returns early without an anchor, which is why this one is used unchecked.
    Transform* anchor = m_follow.Get();
    Transform* pivot = _rotateTmp.TryGet();
    const Vector3 pointer3 = Input::mousePosition();
    const Vector2 pointer(pointer3.x, pointer3.y);
    // The UI test counts only for the press that starts a drag; once started, the drag goes on
    // even when the pointer passes over UI.
    if (pivot && Input::GetMouseButton(0) && (isPressInit || !PointerOverUI())) {
        if (!isPressInit) {
            isPress = true;
            isPressInit = true;
            // The pivot is placed before the camera is attached, or moving it would carry the
            // camera along. It is not moved again during the drag, so the orbit centre is where
            // the object stood at the press.
            pivot->SetPositionAndRotation(LookatObject->transform()->position(), Quaternion::identity());
            self->SetParent(pivot, true);
            _rotateAngle = Vector2::zero();
        } else {
            const float dx = pointer.x - _pressStartPosition.x;
            if (std::fabs(dx) > 0.0001f) {
                // The total angle is clamped, not the step: at 59 degrees, a move of 100 pixels
                // with dt 0.02 and rotateSpeed 1 adds 2 and stops at the limit of 60.
                _rotateAngle.x = Mathf::Clamp(_rotateAngle.x + dx * rotateSpeed * deltaTime, -MAX_H_ROTATE_ANGLE,
                                              MAX_H_ROTATE_ANGLE);
                pivot->SetRotation(Quaternion::AngleAxis(_rotateAngle.x, Vector3::up()));
            }
        }
        // Saved on every held frame, so dx is the movement since the last frame and not since the
        // press.
        _pressStartPosition = pointer;
        return;
    }
    if (isPressInit) {
        isPressInit = false;
        self->SetParent(_rootParent.TryGet(), true);
    }
    // isPress stays set after release until the next OnEnable. Before the first drag the camera
    // copies the anchor exactly; after it, the blend below is used.
    if (!isPress) {
        self->SetPositionAndRotation(anchor->position(), anchor->rotation());
        return;
    }
    const float blendStep = smoothtime > 0.0f ? deltaTime / smoothtime : 1.0f;
    relativetime = Mathf::Clamp01(relativetime + blendStep);
    self->SetPositionAndRotation(Vector3::Lerp(self->position(), follow, relativetime),
                                 Quaternion::Slerp(self->rotation(), anchor->rotation(), relativetime));
}

void CameraFollow::Reflect(ClassBuilder<CameraFollow>& c) {
    c.Doc("Trails a camera behind an object at a height and distance; dragging orbits it.");
    c.StaticMethod("GetInstance", &CameraFollow::GetInstance);
    c.Field("LookatObject", &CameraFollow::LookatObject);
    c.Field("smoothtime", &CameraFollow::smoothtime).Doc("seconds of the blend to the follow position");
    c.Field("relativetime", &CameraFollow::relativetime).Usage(kUsageScript);
    c.Field("height", &CameraFollow::height);
    c.Field("distance", &CameraFollow::distance).Doc("line of sight; below 1 takes the scene's default");
    c.Field("offsetZ", &CameraFollow::offsetZ).Doc("look-ahead along the object's forward");
    c.Field("isRegister", &CameraFollow::isRegister).Doc("record the anchor at each waypoint of the object's mover");
    c.Field("playPassPoint", &CameraFollow::playPassPoint);
    c.Field("recordCameraQuaternion", &CameraFollow::recordCameraQuaternion);
    c.Field("recordCameraPosition", &CameraFollow::recordCameraPosition);
    c.Field("MAX_H_ROTATE_ANGLE", &CameraFollow::MAX_H_ROTATE_ANGLE);
    c.Field("rotateSpeed", &CameraFollow::rotateSpeed);
    c.Property("CacheTransform", &CameraFollow::CacheTransform);
    c.Method("SetLookAtObject", &CameraFollow::SetLookAtObject).Args({"go", "position", "rotation"});
    c.Method("ResetCameraRelative", &CameraFollow::ResetCameraRelative);
    c.Method("Active", &CameraFollow::Active).Args({"isactive"});
    c.Method("GetPositon", &CameraFollow::GetPositon).Doc("the anchor's position");
    c.Method("GetRotation", &CameraFollow::GetRotation).Doc("the anchor's rotation");
}

}  // namespace tessary
