/*
 * Moves characters for scripts in two ways: along a named waypoint path with a WaypointMover, or
 * to a destination with a PlayerMoveAgent. A waypoint run starts with DefaultWaypointMove and can
 * then be adjusted by WaypointChangeSpeed and LockPlayerRotation. Two static members are shared by
 * all objects: the slot for the installed waypoint handler, which is filled by
 * RegisterPlayerPointChanged and emptied by ForgetPointChanged, and the path object that
 * GetNavMeshPath fills. Some functions throw when a component is missing, others add it or carry
 * on without it, so the choice of lookup helper matters.
 */
#include "scriptutil/LuaUtilMovement.h"

#include <stdexcept>

#include "actors/CameraControl.h"
#include "actors/DefineMove.h"
#include "actors/HookData.h"
#include "actors/PlayerMoveAgent.h"
#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/path/WaypointMover.h"
#include "platform/path/WaypointPath.h"
#include "platform/render/Camera.h"
#include "script/LuaUtil.h"

namespace tessary {

// Starts out empty, and ForgetPointChanged returns it to that state. An empty handle means there
// is no mover to detach from.
PointChangedHandler LuaUtilMovement::movementChangeEventCache;
// Overwritten by each GetNavMeshPath call, so its contents last only until the next one.
NavMeshPath LuaUtilMovement::navMeshPath;

namespace {

SceneObject& Require(SceneObject* go, const char* function, const char* argument = "go") {
    if (!go) throw std::invalid_argument(std::string("LuaUtil.") + function + ": " + argument + " is nil");
    return *go;
}

// For functions that cannot work without a mover. GetPlayerPoint and RegisterPlayerPointChanged do
// their own lookup because they accept an object that has none.
WaypointMover& MoverOf(SceneObject* go, const char* function) {
    WaypointMover* mover = Require(go, function).GetComponent<WaypointMover>();
    if (!mover) throw std::runtime_error(std::string("LuaUtil.") + function + ": " + go->name() + " has no WaypointMover");
    return *mover;
}

// For commands that make sense only once an agent exists: MoveTarget and StopMove throw through it
// and never create one.
PlayerMoveAgent& AgentOf(SceneObject* player, const char* function) {
    PlayerMoveAgent* agent = Require(player, function, "player").GetComponent<PlayerMoveAgent>();
    if (!agent)
        throw std::runtime_error(std::string("LuaUtil.") + function + ": " + player->name() + " has no PlayerMoveAgent");
    return *agent;
}

// Adds a missing agent, so a script can install its callbacks before anything else has given the
// player one.
PlayerMoveAgent& AgentOrNew(SceneObject* player, const char* function) {
    SceneObject& p = Require(player, function, "player");
    PlayerMoveAgent* agent = p.GetComponent<PlayerMoveAgent>();
    return agent ? *agent : *p.AddComponent<PlayerMoveAgent>();
}

// The Animator is optional, so an object without one still moves. A pending request for the
// trigger is cleared before it is set again.
void FireTrigger(SceneObject& go, const std::string& trigger) {
    if (Animator* animator = go.GetComponent<Animator>()) {
        animator->ResetTrigger(trigger);
        animator->SetTrigger(trigger);
    }
}

}  // namespace

void LuaUtilMovement::DefaultWaypointMove(SceneObject* go, const std::string& pathName, float speed, int point,
                                          bool isloop) {
    // Whatever can stop the move is checked before the mover is changed: an unknown path or one
    // that is too short is logged, and the mover, animator and rotation stay as they were. A bad
    // start point is only corrected, and the move goes ahead.
    WaypointMover& mover = MoverOf(go, "DefaultWaypointMove");
    WaypointPath* path = WaypointPath::Find(pathName);
    if (!path) {
        Log::Error("DefaultWaypointMove path " + pathName + " is not found.");
        return;
    }
    const int n = path->count();
    // A path needs a first leg: with fewer than two waypoints there is nowhere to start.
    if (n < 2) {
        Log::Error("DefaultWaypointMove path " + pathName + " has fewer than 2 waypoints.");
        return;
    }
    FireTrigger(*go, LuaUtil::anirun);
    mover.loopType = isloop ? WaypointMover::Loop : WaypointMover::Once;
    // The start needs a waypoint after it, so 0 to n - 2 are accepted, for loops too. With 5
    // waypoints, 0 to 3 are kept, while -1, 4 or 9 is logged and becomes 3, the start of the last
    // leg.
    if (point < 0 || point >= n - 1) {
        Log::Error("DefaultWaypointMove point is error.");
        point = n - 2;
    }
    // The start point and speed are set first, so they already hold when SetPath hands over the
    // path.
    mover.startPoint = point;
    mover.speed = speed;
    mover.SetPath(path);  // takes the path's own drawing mode
    mover.curved = path->curved;
    const int next = point + 1 < n ? point + 1 : 0;
    // Turns the object to face along its first leg. The height is dropped so that it does not
    // tilt: a leg of (3, 2, 4) gives the direction (3, 0, 4).
    Vector3 direction = path->GetWaypoint(next) - path->GetWaypoint(point);
    direction.y = 0.0f;
    // Two waypoints exactly above one another leave a zero vector, which points nowhere, so the
    // present rotation is kept.
    if (direction.sqrMagnitude() > 0.0f) go->transform()->SetRotation(Quaternion::LookRotation(direction));
}

void LuaUtilMovement::WaypointChangeSpeed(SceneObject* go, float speed) {
    MoverOf(go, "WaypointChangeSpeed").speed = speed;
    // Zero and negative speeds both select the idle trigger. The trigger fires on every call, even
    // when the speed has not changed.
    FireTrigger(*go, speed > 0.0f ? LuaUtil::anirun : LuaUtil::aniidle);
}

int LuaUtilMovement::GetPlayerPoint(SceneObject* go) {
    WaypointMover* mover = Require(go, "GetPlayerPoint").GetComponent<WaypointMover>();
    // Waypoints count from 0, so -1 cannot be mistaken for one.
    return mover ? mover->currentPoint() : -1;
}

void LuaUtilMovement::ForgetPointChanged() {
    PointChangedHandler& cached = movementChangeEventCache;
    // The mover may be gone by now. Then there is nothing to detach from, but the script function
    // still has to be released.
    if (WaypointMover* mover = cached.mover.TryGet()) mover->RemoveWaypointChanged(cached.id);
    cached.function.Release();
    // Emptying the slot keeps a second call from removing the same id again.
    cached = PointChangedHandler{};
}

void LuaUtilMovement::RegisterPlayerPointChanged(SceneObject* go, LuaFunction luaFunction) {
    WaypointMover* mover = Require(go, "RegisterPlayerPointChanged").GetComponent<WaypointMover>();
    if (!mover) return;
    // One handler for all objects: the previous one leaves the mover it was added to and its
    // function is released, whichever object it was on.
    ForgetPointChanged();
    const int id = mover->AddWaypointChanged([luaFunction](int index) {
        // Looked up when a waypoint is reached and not at registration, so the handler follows
        // whichever control exists then; without one the script gets 0 as its second argument.
        CameraControl* control = CameraControl::Instance();
        luaFunction.Call(index, control ? control->RecordData() : 0.0f);
    });
    // The id is stored with its mover because removal needs both. The lambda captured its own copy
    // of the function, so moving the parameter into the slot does not empty the one it calls.
    movementChangeEventCache = PointChangedHandler{Handle<WaypointMover>(mover), id, std::move(luaFunction)};
}

void LuaUtilMovement::ClearPlayerPointChanged(SceneObject* go) {
    // go is only checked for nil: the handler removed is the installed one, even if it sits on
    // another object.
    Require(go, "ClearPlayerPointChanged");
    ForgetPointChanged();
}

void LuaUtilMovement::LockPlayerRotation(SceneObject* go, bool isX, bool isY, bool isZ, bool isW) {
    // Each true flag adds its bit to a mask that replaces the old one as a whole, so an axis
    // passed as false is unlocked. Passing only isY as true leaves LockY alone in force.
    int lock = WaypointMover::LockNone;
    if (isX) lock |= WaypointMover::LockX;
    if (isY) lock |= WaypointMover::LockY;
    if (isZ) lock |= WaypointMover::LockZ;
    if (isW) lock |= WaypointMover::LockW;
    MoverOf(go, "LockPlayerRotation").rotationLock = lock;
}

void LuaUtilMovement::SetMoveAction(SceneObject* player, LuaFunction action) {
    AgentOrNew(player, "SetMoveAction").MoveAction = std::move(action);
}

void LuaUtilMovement::SetAdventureHandStatusChanged(SceneObject* player, LuaFunction action) {
    AgentOrNew(player, "SetAdventureHandStatusChanged").ChangeHandStatusAction = std::move(action);
}

bool LuaUtilMovement::MoveTarget(SceneObject* player, const Vector3& dest, Camera* rotateCamera, Transform* target) {
    return AgentOf(player, "MoveTarget").SetDestination(dest, rotateCamera, target);
}

void LuaUtilMovement::StopMove(SceneObject* player) { AgentOf(player, "StopMove").StopMove(); }

void LuaUtilMovement::SetAgentMoveSpeed(SceneObject* player, float speed) {
    // More lenient than StopMove: neither a nil player nor a missing agent is an error.
    if (!player) return;
    if (auto* agent = player->GetComponent<PlayerMoveAgent>()) agent->SetMoveSpeed(speed);
}

void LuaUtilMovement::SetMoveTargetWaitTime(SceneObject*, float, float) {}

std::vector<Vector3> LuaUtilMovement::GetNavMeshPath(const Vector3& startPoint, const Vector3& endPoint) {
    // The area mask is the ground layer's index, as the scenes were authored against.
    NavMesh::CalculatePath(startPoint, endPoint, DefineMove::GroundLayerMask(), navMeshPath);
    // A partial path is returned as well, and its corners stop short of endPoint, so a caller that
    // must arrive has to compare the last corner with its goal. The list is a copy that the next
    // query does not alter.
    if (navMeshPath.status() == NavMeshPathStatus::PathInvalid) return {};
    return navMeshPath.corners();
}

Transform* LuaUtilMovement::GetNavigation(SceneObject* go) {
    BuildNavMesh* builder = Require(go, "GetNavigation").GetComponentInChildren<BuildNavMesh>(false);
    return builder ? builder->transform() : nullptr;
}

void RegisterLuaUtilMovement() {
    // The two static members and ForgetPointChanged are not bound, so scripts reach the handler
    // slot only through RegisterPlayerPointChanged and ClearPlayerPointChanged.
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilMovement;
        c.StaticMethod("DefaultWaypointMove", &S::DefaultWaypointMove)
            .Args({"go", "pathName", "speed", "point", "isloop"})
            .Doc("moves go along the named path from waypoint `point` (a path of fewer than 2 waypoints: "
                 "an error line, nothing moves)");
        c.StaticMethod("WaypointChangeSpeed", &S::WaypointChangeSpeed)
            .Args({"go", "speed"})
            .Doc("the mover's speed; animator trigger \"run\" (speed > 0) or \"idle\"");
        c.StaticMethod("GetPlayerPoint", &S::GetPlayerPoint).Args({"go"}).Doc("the current waypoint, -1 without a mover");
        c.StaticMethod("RegisterPlayerPointChanged", &S::RegisterPlayerPointChanged)
            .Args({"go", "luaFunction"})
            .Doc("luaFunction(index, CameraControl.RecordData()) at every waypoint; replaces (and releases) "
                 "the previous handler");
        c.StaticMethod("ClearPlayerPointChanged", &S::ClearPlayerPointChanged)
            .Args({"go"})
            .Doc("removes and releases the installed handler");
        c.StaticMethod("LockPlayerRotation", &S::LockPlayerRotation).Args({"go", "isX", "isY", "isZ", "isW"});
        c.StaticMethod("SetMoveAction", &S::SetMoveAction)
            .Args({"player", "action"})
            .Doc("PlayerMoveAgent.MoveAction(moving, pathLength); the agent is added when missing");
        c.StaticMethod("SetAdventureHandStatusChanged", &S::SetAdventureHandStatusChanged)
            .Args({"player", "action"})
            .Doc("PlayerMoveAgent.ChangeHandStatusAction(walking, pathLength)");
        c.StaticMethod("MoveTarget", &S::MoveTarget)
            .Args({"player", "dest", "rotateCamera", "target"})
            .Doc("walks to dest; false when no path leads there");
        c.StaticMethod("StopMove", &S::StopMove).Args({"player"});
        c.StaticMethod("SetAgentMoveSpeed", &S::SetAgentMoveSpeed).Args({"player", "speed"}).Doc("no agent: ignored");
        c.StaticMethod("SetMoveTargetWaitTime", &S::SetMoveTargetWaitTime)
            .Args({"go", "startWaitTime", "endWaitTime"})
            .Doc("no effect");
        c.StaticMethod("GetNavMeshPath", &S::GetNavMeshPath)
            .Args({"startPoint", "endPoint"})
            .Doc("the path's corners (a partial path's too); empty when there is no path");
        c.StaticMethod("GetNavigation", &S::GetNavigation)
            .Args({"go"})
            .Doc("the transform of the BuildNavMesh below go, or nil");
    });
}

}  // namespace tessary
