#pragma once
// MoveAgent: the older character walker. It walks the corners of a navigation-mesh path at `speed`,
// steering towards the next corner (or a target within towardTargetDistance), and does its turns
// in resumable tasks: before a targeted walk it levels the camera rig's pitch pivot and turns the
// character (waiting RotateStartWaitTime after), and after the last corner it turns again (waiting
// RotateEndWaitTime before). Any key, button or touch held outside the UI ends the walk.
// MoveAction(moving, pathLength) reports the start and end of movement.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class Camera;
class CameraControl;

class MoveAgent : public Behaviour {
    TESSARY_COMPONENT(MoveAgent, Behaviour)

public:
    static NavMeshPath navpath;

    float speed = 1.0f;
    std::vector<Vector3> paths;
    Vector3 targetpos;
    int moveindex = 0;
    float rotateSpeed = 3.0f;
    Handle<Camera> rotateCamera;
    Handle<CameraControl> cameraControl;
    float towardTargetDistance = 20.0f;
    float rotateSpeedBeforeMove = 80.0f;
    Handle<Transform> _moveTargetTransform;
    bool _isMove = true;
    LuaFunction MoveAction;
    float _moveDistance = 0.0f;
    float RotateStartWaitTime = 0.0f;
    float RotateEndWaitTime = 0.0f;

    void SetDestination(const Vector3& dest, Camera* camera);
    void SetTargetDestination(const Vector3& dest, Camera* targetCamera, Transform* target);
    void SetMoveSpeed(float newSpeed);
    void StopMove();
    void ChangeMoveStatus(bool moveStatus, float distance);
    bool MoveStatus() const { return _moveStatus; }
    bool IsRotating() const;

    // One frame of `deltaTime` seconds (what Update does).
    void Step(float deltaTime);

    static void Reflect(ClassBuilder<MoveAgent>& c);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    enum class Completion { StartWalking, FinishWalk };

    bool RequestPath(const Vector3& dest);
    void StoreCamera(Camera* camera);
    void StopRotations();
    void FinishWalk();
    void Complete(Completion completion);
    Vector3 FacingPoint() const;
    Task Rotation(Completion completion, float firstWait, float endWait, bool last);

    bool _moveStatus = false;
    TaskHandle beforeRotation_;
    TaskHandle afterRotation_;
};

}  // namespace tessary
