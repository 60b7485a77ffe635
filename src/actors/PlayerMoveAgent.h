#pragma once
// PlayerMoveAgent: the character walker the scripts drive. SetDestination asks the navigation mesh
// for a path (area mask: the "ground" layer) and, when the camera carries a CameraControl and a
// target is given, first turns the character towards the first leg and levels the rig's pitch pivot
// in one timed rotation (rotateSpeed1 degrees per second, skipped for 5 degrees or less). It then
// walks the corners at moveSpeed, following the surface height, and after the last corner turns to
// face the target. MoveAction(moving, pathLength) reports the start and end of every walk;
// ChangeHandStatusAction(true/false, pathLength) the start of the walking phase and the arrival.
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class Camera;
class CameraControl;

namespace CustomMove {

class PlayerMoveAgent : public Behaviour {
    TESSARY_COMPONENT(PlayerMoveAgent, Behaviour)

public:
    static int LayerGround;
    static NavMeshPath m_NavMeshPath;

    std::vector<Vector3> movePath;
    int moveIndex = 0;
    bool moveFlag = false;
    bool rotateFlag = false;
    bool rotateXFlag = false;
    bool rotateYFlag = false;
    Handle<Transform> m_MoveTargetTransform;
    Handle<Camera> targetCamera;
    Handle<CameraControl> targetCameraControl;
    LuaFunction MoveAction;
    LuaFunction ChangeHandStatusAction;
    float rotateSpeed1 = 80.0f;
    float rotateSpeed2 = 3.0f;
    float moveSpeed = 1.0f;
    Handle<Transform> CameraRotateXTransform;
    Quaternion sourceRotationX, destRotationX, sourceRotationY, destRotationY;
    float currentTime = 0.0f;
    float rotateDuration = 0.0f;

    // False (and no walk) when no path leads from the character to dest.
    bool SetDestination(const Vector3& dest, Camera* rotationCamera, Transform* target);
    void SetMoveSpeed(float speed);
    void StopMove();
    bool MoveStatus() const { return m_MoveStatus; }
    // Reports MoveAction(value, path length) when the value changes.
    void SetMoveStatus(bool value);
    float PathLength() const;

    // One frame of `deltaTime` seconds (what Update does).
    void Step(float deltaTime);

    static void Reflect(ClassBuilder<PlayerMoveAgent>& c);

protected:
    void Awake() override;
    void Update() override;

private:
    void ReportMove(bool moving);
    void ReportHand(bool walking);
    void TimedRotation(float deltaTime);
    void WalkStep(float deltaTime);
    void PrepareLookRotation();
    void PrepareFacingTurn();

    bool m_MoveStatus = false;
    bool frozen_ = false;  // SetMoveSpeed(0) paused a walk
};

}  // namespace CustomMove

using CustomMove::PlayerMoveAgent;

}  // namespace tessary
