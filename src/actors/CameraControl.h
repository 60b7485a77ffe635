#pragma once
// CameraControl: the adventure scenes' main camera. When created it builds a three-level rig around
// its camera under the camera's initial parent (`Root`): the follow point "Copy Target", the yaw
// pivot "Rotate Y" under it and the pitch pivot "Rotate X" under that, which holds the camera at
// `OriginPosition`. Once initialised and given a target it follows it every frame:
//   third person: the follow point eases towards the target, the pivots ease back to the target's
//     yaw and the resting pitch, and a drag with pointer button 0 (not started over UI) looks
//     around within MAX_H_ROTATE_ANGLE / MAX_V_ROTATE_ANGLE of where the drag began;
//   first person: the follow point sits at the target plus `_firstViewOffset` and takes its yaw.
// The move agents level the pitch pivot (GetCameraOffsetX) before walking.
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class CameraControl : public Behaviour {
    TESSARY_COMPONENT(CameraControl, Behaviour)

public:
    // The active instance (the last one created or enabled); null when none lives.
    static CameraControl* Instance() { return _instance.TryGet(); }

    Handle<Transform> target;
    Vector3 OriginPosition{0.0f, 0.0f, -10.0f};
    float OriginRotateY = 0.0f;
    float OriginRotateX = 21.32369f;
    float RotateYSpeed = 10.0f;
    float PositionSpeed = 10.0f;
    Vector2 MAX_H_ROTATE_ANGLE{-60.0f, 60.0f};
    Vector2 MAX_V_ROTATE_ANGLE{0.0f, 30.0f};
    bool isHandlerInput = false;
    Vector3 _firstViewOffset;
    bool initialize = false;

    // Drag state.
    bool isCanDrag = false;
    bool isTouch = false;
    bool isFirstTouch = false;
    Vector2 touchRecordAngle;
    Vector2 touchAngle;
    Vector2 _touchStartPosition;
    Vector2 _touchRotateSpeed{1.0f, 1.0f};

    Transform* CacheTrasnform() const { return _cacheTrasnform.TryGet(); }
    Transform* Root() const { return Root_.TryGet(); }

    void ThirdPersonData();
    void SetLookAtObject(SceneObject* go, float recordData);
    void ResetObject() { target = nullptr; }
    void SetInitialize(bool isInit) { initialize = isInit; }
    void ChangeCameraToFirstPerson(const Vector3& offset);
    void ChangeCameraRotate(const Vector2& rotateOffset);
    void ChangeCameraXRotate(float angle);
    void ChangeCameraYRotate(float angle);
    // (yaw pivot's local yaw, pitch pivot's local pitch).
    Vector2 GetCameraRotate() const;
    Transform* GetCameraOffsetX() const { return _rotateX.TryGet(); }
    Transform* GetCameraOffsetY() const { return _rotateY.TryGet(); }
    Transform* GetCopyTarget() const { return _copyTarget.TryGet(); }
    // The yaw pivot's world yaw, to hand back to SetLookAtObject later.
    float RecordData() const;

    // One frame of following (what LateUpdate does), for code that drives the rig itself.
    void Step(float deltaTime);

    static void Reflect(ClassBuilder<CameraControl>& c);

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void SyncFirstPerson();
    void StepThirdPerson(float deltaTime);
    void StepDrag(float deltaTime);

    static Handle<CameraControl> _instance;
    Handle<Transform> _cacheTrasnform;
    Handle<Transform> Root_;
    Handle<Transform> _copyTarget;
    Handle<Transform> _rotateY;
    Handle<Transform> _rotateX;
};

}  // namespace tessary
