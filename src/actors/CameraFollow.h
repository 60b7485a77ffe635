#pragma once
// CameraFollow: the older follow camera. An anchor ("_follow") trails `height` above and behind the
// followed object at line-of-sight `distance`, looking at a point `offsetZ` ahead of it, blending
// over `smoothtime`; the camera copies the anchor. While pointer button 0 is held (not over UI) the
// camera orbits the object by the horizontal drag, within +-MAX_H_ROTATE_ANGLE; once released it
// eases back to the anchor.
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Camera;

class CameraFollow : public Behaviour {
    TESSARY_COMPONENT(CameraFollow, Behaviour)

public:
    static CameraFollow* GetInstance() { return instance_.TryGet(); }

    Handle<SceneObject> LookatObject;
    Handle<Transform> m_follow;
    float smoothtime = 0.5f;
    float relativetime = 0.0f;
    float height = 11.0f;
    float distance = 0.0f;
    Vector3 updirection;
    Vector3 targetprepos;
    float offsetZ = 0.0f;
    Handle<Camera> camera;
    bool isRegister = false;
    int playPassPoint = 0;
    Quaternion recordCameraQuaternion{0.06168f, 0.74685f, -0.06996f, 0.6584135f};
    Vector3 recordCameraPosition{189.0763f, 36.6397f, 194.8592f};
    bool isPress = false;
    bool isPressInit = false;
    Vector2 _pressStartPosition;
    float MAX_H_ROTATE_ANGLE = 60.0f;
    float rotateSpeed = 1.0f;
    Vector2 _rotateAngle;
    Handle<Transform> _rootParent;
    Handle<Transform> _rotateTmp;

    void SetLookAtObject(SceneObject* go, const Vector3& position, const Quaternion& rotation);
    void ResetCameraRelative() { relativetime = 0.0f; }
    void Active(bool isactive);
    Vector3 GetPositon() const;
    Quaternion GetRotation() const;
    Transform* CacheTransform() const { return transform(); }
    // The anchor's goal for the current target point.
    Vector3 FollowPosition() const;

    static void Reflect(ClassBuilder<CameraFollow>& c);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    Vector3 TargetPoint() const;
    void StepInput(float deltaTime, const Vector3& follow);

    static Handle<CameraFollow> instance_;
    int waypointHandler_ = 0;
};

}  // namespace tessary
