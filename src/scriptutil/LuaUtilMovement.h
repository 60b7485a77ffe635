#pragma once
// The movement family of native.LuaUtil: waypoint movement (the waypoint mover on an object and the
// registered paths), the one waypoint-change handler the scripts install, the character walker
// (PlayerMoveAgent) and navigation-mesh path queries.
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class Camera;
class WaypointMover;

// The installed waypoint-change handler: the mover it was added to, its id there and the script
// function it calls.
struct PointChangedHandler {
    Handle<WaypointMover> mover;
    int id = 0;
    LuaFunction function;
};

struct LuaUtilMovement {
    static PointChangedHandler movementChangeEventCache;
    // Reused by GetNavMeshPath.
    static NavMeshPath navMeshPath;

    static void DefaultWaypointMove(SceneObject* go, const std::string& pathName, float speed, int point,
                                    bool isloop);
    static void WaypointChangeSpeed(SceneObject* go, float speed);
    static int GetPlayerPoint(SceneObject* go);
    static void RegisterPlayerPointChanged(SceneObject* go, LuaFunction luaFunction);
    static void ClearPlayerPointChanged(SceneObject* go);
    static void LockPlayerRotation(SceneObject* go, bool isX, bool isY, bool isZ, bool isW);
    static void SetMoveAction(SceneObject* player, LuaFunction action);
    static void SetAdventureHandStatusChanged(SceneObject* player, LuaFunction action);
    static bool MoveTarget(SceneObject* player, const Vector3& dest, Camera* rotateCamera, Transform* target);
    static void StopMove(SceneObject* player);
    static void SetAgentMoveSpeed(SceneObject* player, float speed);
    static void SetMoveTargetWaitTime(SceneObject* go, float startWaitTime, float endWaitTime);
    static std::vector<Vector3> GetNavMeshPath(const Vector3& startPoint, const Vector3& endPoint);
    static Transform* GetNavigation(SceneObject* go);

    // Removes the installed handler from its mover and releases its function.
    static void ForgetPointChanged();
};

// Adds the family to native.LuaUtil.
void RegisterLuaUtilMovement();

}  // namespace tessary
