/*
 * Builds a chain of transforms above the camera and steers it by moving the top one and turning
 * one axis on each pivot. Awake must run first, since the other methods reach the chain through
 * handles it fills. Step then does nothing until `initialize` is set and a target is given.
 * `isHandlerInput` picks the branch of Step, and `isTouch`, written by StepDrag, tells
 * StepThirdPerson on the following frame to leave the pivots alone.
 */
#include "actors/CameraControl.h"

#include <cmath>

#include "actors/ActorInput.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {

Handle<CameraControl> CameraControl::_instance;

namespace {

// Each pivot gets a rotation about a single axis, so yaw and pitch can be set independently
// without adding roll.
Quaternion Yaw(float degrees) { return Quaternion::Euler(0.0f, degrees, 0.0f); }
Quaternion Pitch(float degrees) { return Quaternion::Euler(degrees, 0.0f, 0.0f); }

}  // namespace

void CameraControl::Awake() {
    _instance = this;
    Transform* own = transform();
    _cacheTrasnform = own;
    // The parent has to be read before the camera is moved into the rig below; afterwards parent()
    // would be the pitch pivot, and OnDestroy could not put the camera back.
    Root_ = own->parent();
    World* w = world();
    SceneObject* copy = w->CreateObject("Copy Target", own->parent());
    SceneObject* rotateY = w->CreateObject("Rotate Y", copy->transform());
    SceneObject* rotateX = w->CreateObject("Rotate X", rotateY->transform());
    _copyTarget = copy->transform();
    _rotateY = rotateY->transform();
    _rotateX = rotateX->transform();
    own->SetParent(rotateX->transform(), false);
    // Overwrites the camera's local position and rotation, so the pose it had before joining the
    // rig does not carry over.
    ThirdPersonData();
}

// Enabling an older instance again makes it the active one, even if another was created in
// between.
void CameraControl::OnEnable() { _instance = this; }

void CameraControl::OnDestroy() {
    // Give the camera back to its own parent first when it outlives this component, so removing the
    // rig does not take the camera object with it.
    Transform* own = _cacheTrasnform.TryGet();
    // A camera object that is itself going away stays in the rig and is not moved to a new parent.
    if (own && !own->sceneObject()->IsBeingDestroyed() && !own->sceneObject()->IsPendingDestroy()) {
        Transform* root = Root_.TryGet();
        own->SetParent(root, true);
    }
    // The pivots hang below the follow point, so destroying its object removes them too.
    if (Transform* copy = _copyTarget.TryGet()) Destroy(copy->sceneObject());
    _copyTarget = nullptr;
    _rotateY = nullptr;
    _rotateX = nullptr;
}

void CameraControl::ThirdPersonData() {
    // With no world rotation on the follow point, the yaw pivot's local and world yaw agree. That
    // is what lets a world yaw from RecordData go back in as a local yaw through SetLookAtObject.
    if (Transform* copy = _copyTarget.TryGet()) copy->SetRotation(Quaternion::identity());
    if (Transform* y = _rotateY.TryGet()) y->SetLocalPositionAndRotation(Vector3::zero(), Yaw(OriginRotateY));
    if (Transform* x = _rotateX.TryGet()) x->SetLocalPositionAndRotation(Vector3::zero(), Pitch(OriginRotateX));
    if (Transform* own = _cacheTrasnform.TryGet()) {
        own->SetLocalPositionAndRotation(OriginPosition, Quaternion::identity());
    }
    isHandlerInput = false;
}

// Jumps straight to the new target instead of easing there. A null object clears the target, which
// stops Step, and leaves the rig where it is.
void CameraControl::SetLookAtObject(SceneObject* go, float recordData) {
    target = go ? go->transform() : nullptr;
    if (!go) return;
    if (Transform* copy = _copyTarget.TryGet()) copy->SetPosition(go->transform()->position());
    if (Transform* y = _rotateY.TryGet()) y->SetLocalRotation(Yaw(recordData));
    if (Transform* x = _rotateX.TryGet()) x->SetLocalRotation(Pitch(OriginRotateX));
}

// The mode and offset are stored even without a target, so first person starts once one is set.
// Pitch is copied from the target just this once; later frames sync position and yaw, so a pitch
// set through ChangeCameraXRotate stays. ThirdPersonData switches the mode back.
void CameraControl::ChangeCameraToFirstPerson(const Vector3& offset) {
    isHandlerInput = true;
    _firstViewOffset = offset;
    Transform* t = target.TryGet();
    if (!t) return;
    if (Transform* x = _rotateX.TryGet()) x->SetLocalRotation(Pitch(t->localEulerAngles().x));
    SyncFirstPerson();
}

// Takes absolute angles as (yaw, pitch), the layout GetCameraRotate returns, so the components
// cross over: (30, 10) sets the Y pivot to 30 degrees and the X pivot to 10. In third person the
// easing pulls both back on later frames.
void CameraControl::ChangeCameraRotate(const Vector2& rotateOffset) {
    ChangeCameraXRotate(rotateOffset.y);
    ChangeCameraYRotate(rotateOffset.x);
}

void CameraControl::ChangeCameraXRotate(float angle) {
    if (Transform* x = _rotateX.TryGet()) x->SetLocalRotation(Pitch(angle));
}

void CameraControl::ChangeCameraYRotate(float angle) {
    if (Transform* y = _rotateY.TryGet()) y->SetLocalRotation(Yaw(angle));
}

Vector2 CameraControl::GetCameraRotate() const {
    const Transform* y = _rotateY.TryGet();
    const Transform* x = _rotateX.TryGet();
    return {y ? y->localEulerAngles().y : 0.0f, x ? x->localEulerAngles().x : 0.0f};
}

float CameraControl::RecordData() const {
    const Transform* y = _rotateY.TryGet();
    return y ? y->eulerAngles().y : 0.0f;
}

void CameraControl::LateUpdate() { Step(static_cast<float>(world()->time().deltaTime())); }

void CameraControl::Step(float deltaTime) {
    // The step methods below use Get() without checking the result, so they rely on this test of
    // the target and the pivots.
    if (!initialize || !target.TryGet() || !_copyTarget.TryGet() || !_rotateY.TryGet() || !_rotateX.TryGet()) return;
    if (isHandlerInput) {
        SyncFirstPerson();
        return;
    }
    // Easing runs before the drag. On the frame of a press the pivots still ease once, and
    // StepDrag then records the angles they ended on.
    StepThirdPerson(deltaTime);
    StepDrag(deltaTime);
}

// Checks the handles itself because ChangeCameraToFirstPerson calls it without going through the
// test in Step.
void CameraControl::SyncFirstPerson() {
    Transform* t = target.TryGet();
    Transform* copy = _copyTarget.TryGet();
    Transform* y = _rotateY.TryGet();
    if (!t || !copy || !y) return;
    copy->SetPosition(t->position() + _firstViewOffset);
    y->SetLocalRotation(Yaw(t->localEulerAngles().y));
}

void CameraControl::StepThirdPerson(float deltaTime) {
    Transform* t = target.Get();
    Transform* copy = _copyTarget.Get();
    // Covers a share of the remaining gap each frame: at speed 10 and a 0.02 s frame that is 0.2,
    // so a gap of 5 shrinks to 4.
    copy->SetPosition(Vector3::Lerp(copy->position(), t->position(), PositionSpeed * deltaTime));
    if (isTouch) return;
    Transform* y = _rotateY.Get();
    Transform* x = _rotateX.Get();
    const float rate = RotateYSpeed * deltaTime;
    // Yaw eases in world space because the target's yaw is read as a world angle; pitch eases
    // locally, relative to the yaw pivot.
    y->SetRotation(Quaternion::Slerp(y->rotation(), Yaw(t->eulerAngles().y), rate));
    x->SetLocalRotation(Quaternion::Slerp(x->localRotation(), Pitch(OriginRotateX), rate));
}

void CameraControl::StepDrag(float deltaTime) {
    if (Input::GetMouseButtonDown(0) && !PointerOverUI()) {
        isCanDrag = true;
        isFirstTouch = true;
    }
    // Permission to drag is granted only on the press frame, so a press that began over UI is
    // ignored for as long as it is held, even after the pointer leaves the UI. Releasing clears
    // the state, and the easing resumes on the next frame.
    if (!(Input::GetMouseButton(0) && isCanDrag)) {
        isCanDrag = false;
        isTouch = false;
        isFirstTouch = false;
        return;
    }
    Transform* y = _rotateY.Get();
    Transform* x = _rotateX.Get();
    const Vector3 pointer3 = Input::mousePosition();
    const Vector2 pointer(pointer3.x, pointer3.y);
    // The first frame of a drag just records the starting angles and pointer, so the view does not
    // jump.
    if (isFirstTouch || !isTouch) {
        isFirstTouch = false;
        isTouch = true;
        touchRecordAngle = {y->localEulerAngles().y, x->localEulerAngles().x};
        touchAngle = Vector2::zero();
        _touchStartPosition = pointer;
        return;
    }
    // Movement since the previous frame, not since the press, because the stored position is
    // renewed at the end. The total builds up in touchAngle.
    const Vector2 d = pointer - _touchStartPosition;
    if (std::fabs(d.x) > 0.001f) {
        // The clamp applies to the accumulated offset, not the final yaw. With the default limits,
        // an offset of 59 plus a step of 3 is held at 60, and moving back takes effect at once.
        touchAngle.x = Mathf::Clamp(touchAngle.x + d.x * _touchRotateSpeed.x * deltaTime, MAX_H_ROTATE_ANGLE.x,
                                    MAX_H_ROTATE_ANGLE.y);
        y->SetLocalRotation(Yaw(touchRecordAngle.x + touchAngle.x));
    }
    if (std::fabs(d.y) > 0.001f) {
        touchAngle.y = Mathf::Clamp(touchAngle.y + d.y * _touchRotateSpeed.y * deltaTime, MAX_V_ROTATE_ANGLE.x,
                                    MAX_V_ROTATE_ANGLE.y);
        // The offset is subtracted, so with the default range of 0 to 30 a drag begun at a pitch
        // of 21.3 can go down to -8.7 but never above 21.3.
        x->SetLocalRotation(Pitch(touchRecordAngle.y - touchAngle.y));
    }
    _touchStartPosition = pointer;
}

// The running drag state, Step and GetCopyTarget are not registered here.
void CameraControl::Reflect(ClassBuilder<CameraControl>& c) {
    c.Doc("Follows a target in third person (with drag-to-look) or first person through a yaw/pitch rig.");
    c.StaticProperty("Instance", +[] { return CameraControl::Instance(); }).Doc("the active instance");
    c.Field("target", &CameraControl::target);
    c.Field("OriginPosition", &CameraControl::OriginPosition).Doc("the camera's local position in the rig");
    c.Field("OriginRotateY", &CameraControl::OriginRotateY);
    c.Field("OriginRotateX", &CameraControl::OriginRotateX).Doc("resting pitch, degrees");
    c.Field("RotateYSpeed", &CameraControl::RotateYSpeed);
    c.Field("PositionSpeed", &CameraControl::PositionSpeed);
    c.Field("MAX_H_ROTATE_ANGLE", &CameraControl::MAX_H_ROTATE_ANGLE).Doc("(min, max) drag yaw offset");
    c.Field("MAX_V_ROTATE_ANGLE", &CameraControl::MAX_V_ROTATE_ANGLE).Doc("(min, max) drag pitch offset");
    c.Field("_touchRotateSpeed", &CameraControl::_touchRotateSpeed).Doc("drag gains (yaw, pitch)");
    c.Field("isHandlerInput", &CameraControl::isHandlerInput).Doc("first-person mode");
    c.Field("_firstViewOffset", &CameraControl::_firstViewOffset);
    c.Field("initialize", &CameraControl::initialize);
    c.Property("CacheTrasnform", &CameraControl::CacheTrasnform);
    c.Property("Root", &CameraControl::Root);
    c.Method("ThirdPersonData", &CameraControl::ThirdPersonData);
    c.Method("SetLookAtObject", &CameraControl::SetLookAtObject).Args({"go", "recordData"});
    c.Method("ResetObject", &CameraControl::ResetObject);
    c.Method("SetInitialize", &CameraControl::SetInitialize).Args({"isInit"});
    c.Method("ChangeCameraToFirstPerson", &CameraControl::ChangeCameraToFirstPerson).Args({"offset"});
    c.Method("ChangeCameraRotate", &CameraControl::ChangeCameraRotate).Args({"rotateOffset"});
    c.Method("ChangeCameraXRotate", &CameraControl::ChangeCameraXRotate).Args({"angle"});
    c.Method("ChangeCameraYRotate", &CameraControl::ChangeCameraYRotate).Args({"angle"});
    c.Method("GetCameraRotate", &CameraControl::GetCameraRotate).Doc("(yaw, pitch) of the pivots");
    c.Method("GetCameraOffsetX", &CameraControl::GetCameraOffsetX).Doc("the pitch pivot");
    c.Method("GetCameraOffsetY", &CameraControl::GetCameraOffsetY).Doc("the yaw pivot");
    c.Method("RecordData", &CameraControl::RecordData).Doc("the yaw pivot's world yaw");
}

}  // namespace tessary
