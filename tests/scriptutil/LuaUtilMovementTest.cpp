// [scriptutil] The movement family of native.LuaUtil from Lua: starting waypoint movement (including
// the paths it refuses), the one waypoint-change handler and the walker's callbacks.
#include <gtest/gtest.h>

#include "ScriptUtilFixture.h"
#include "actors/PlayerMoveAgent.h"
#include "platform/anim/Animator.h"
#include "platform/path/WaypointMover.h"
#include "platform/path/WaypointPath.h"

namespace tessary {
namespace {

// Runs the movement functions of native.LuaUtil from script snippets and checks the result on the
// C++ components behind them. Path puts a WaypointPath on a named object, which scripts then refer
// to by that name. Walker creates an object with a WaypointMover and publishes it as a Lua global.
// The tests start a move from Lua, step the mover by hand with Advance, and then read either the
// mover's fields or what the Lua handlers appended to a global table.
class LuaUtilMovementTest : public testing::ScriptUtilFixture {
protected:
    WaypointPath* Path(const std::string& name, std::vector<Vector3> points) {
        auto* path = world.CreateObject(name)->AddComponent<WaypointPath>();
        path->points = std::move(points);
        return path;
    }
    SceneObject* Walker(const std::string& name) {
        SceneObject* go = world.CreateObject(name);
        go->AddComponent<WaypointMover>();
        // The object's name doubles as a Lua global, and the snippets write it bare (walker, a,
        // b), so it has to be a valid Lua identifier.
        Global(name, go);
        return go;
    }
};

// A weak-keyed table does not keep its keys alive, so a function put in `held` is counted only
// while something else still references it. The second collection picks up what finalizers run by
// the first one let go.
constexpr const char* kWeak = R"(
    held = setmetatable({}, {__mode = 'k'})
    function Held() collectgarbage(); collectgarbage(); local n = 0; for _ in pairs(held) do n = n + 1 end; return n end
)";

TEST_F(LuaUtilMovementTest, DefaultWaypointMoveStartsOnTheGivenLegOrRefuses) {
    Path("road", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 20}});
    Path("dot", {{3, 0, 3}});
    SceneObject* walker = Walker("walker");
    auto* mover = walker->GetComponent<WaypointMover>();
    struct Case {
        const char* what;
        const char* path;
        int point;
        bool moves;
        int start;
        const char* error;
    };
    // "road" has four waypoints and so three legs, 0 to 2. Points 3 and -1 both log the error and
    // yet start on leg 2. `start` is compared only in rows that move, and a null `error` means
    // that no DefaultWaypointMove error may be logged.
    const Case cases[] = {
        {"first leg", "road", 0, true, 0, nullptr},
        {"second leg", "road", 1, true, 1, nullptr},
        {"the last waypoint starts on the last leg", "road", 3, true, 2, "DefaultWaypointMove point is error."},
        {"a negative point too", "road", -1, true, 2, "DefaultWaypointMove point is error."},
        {"a one-waypoint path is refused", "dot", 0, false, 0,
         "DefaultWaypointMove path dot has fewer than 2 waypoints."},
        {"an unknown path is refused", "nowhere", 0, false, 0, "DefaultWaypointMove path nowhere is not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and mover are shared by all rows: clearing both makes the checks below speak for
        // this row's call, not for the one before.
        log->Clear();
        mover->SetPath(nullptr);
        // The arguments after the object are path name, speed, starting point and loop flag; the
        // checks on speed and loopType below rely on the 2 and the true.
        Run(std::string("native.LuaUtil.DefaultWaypointMove(walker, '") + c.path + "', 2, " + std::to_string(c.point) +
            ", true)");
        EXPECT_EQ(mover->isMoving(), c.moves);
        if (c.moves) {
            EXPECT_EQ(mover->startPoint, c.start);
            EXPECT_EQ(mover->loopType, WaypointMover::Loop);
            EXPECT_EQ(mover->speed, 2.0f);
        }
        if (c.error) {
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.error));
        } else {
            EXPECT_FALSE(log->Contains(LogLevel::Error, "DefaultWaypointMove"));
        }
    }
    // Facing the first leg of the start point, level: leg 1 runs along +x.
    Run("native.LuaUtil.DefaultWaypointMove(walker, 'road', 1, 1, false)");
    // Leg 1 goes from (0, 0, 10) to (10, 0, 10). Yaw is measured from +z, so facing +x is 90
    // degrees.
    EXPECT_NEAR(walker->transform()->eulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(mover->loopType, WaypointMover::Once);
}

TEST_F(LuaUtilMovementTest, ASecondPointChangedHandlerReplacesAndReleasesTheFirst) {
    Path("road", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    SceneObject* a = Walker("a");
    SceneObject* b = Walker("b");
    Run(kWeak);
    Run(R"(
        calls = {}
        local U = native.LuaUtil
        local first = function(i, record) calls[#calls + 1] = 'first' .. i end
        local second = function(i, record) calls[#calls + 1] = 'second' .. i end
        held[first] = true
        U.RegisterPlayerPointChanged(a, first)
        U.RegisterPlayerPointChanged(a, second)
        first = nil
        U.DefaultWaypointMove(a, 'road', 1, 0, false)
    )");
    // At speed 1 over legs of length 1, this step brings `a` exactly to waypoint 1, so the handler
    // is called with 1.
    a->GetComponent<WaypointMover>()->Advance(1.0f);
    EXPECT_EQ(Eval<std::string>("table.concat(calls, ',')"), "second1");
    // Only `first` was put in `held`. `second` is still registered but never counted, so 0 is the
    // right answer here.
    EXPECT_EQ(Eval<int>("Held()"), 0) << "the replaced handler's function is released";

    // One handler for all objects: installing it on b takes it off a.
    Run(R"(
        calls = {}
        local third = function(i) calls[#calls + 1] = 'third' .. i end
        held[third] = true
        native.LuaUtil.RegisterPlayerPointChanged(b, third)
        third = nil
        native.LuaUtil.DefaultWaypointMove(b, 'road', 1, 0, false)
    )");
    // `a` moves on as well: had it kept its handler, a "second" entry would land in `calls` beside
    // "third1".
    a->GetComponent<WaypointMover>()->Advance(1.0f);
    b->GetComponent<WaypointMover>()->Advance(1.0f);
    EXPECT_EQ(Eval<std::string>("table.concat(calls, ',')"), "third1");
    EXPECT_EQ(Eval<int>("native.LuaUtil.GetPlayerPoint(b)"), 1);
    Run("native.LuaUtil.ClearPlayerPointChanged(b)");
    // The walker reaches another waypoint after the handler was cleared, so an unchanged count
    // shows that the handler is gone rather than idle.
    b->GetComponent<WaypointMover>()->Advance(1.0f);
    EXPECT_EQ(Eval<int>("#calls"), 1);
    EXPECT_EQ(Eval<int>("Held()"), 0);
    Run(R"(
        local plain = native.SceneObject.Create('plain')
        assert(native.LuaUtil.GetPlayerPoint(plain) == -1)
        native.LuaUtil.RegisterPlayerPointChanged(plain, function() end)  -- no mover: ignored
    )");
}

TEST_F(LuaUtilMovementTest, SpeedTriggersAndTheWalkerCallbacks) {
    Path("road", {{0, 0, 0}, {0, 0, 10}});
    SceneObject* walker = Walker("walker");
    // SetMoveAction comes before SetAgentMoveSpeed(walker, 4) because the speed call ignores an
    // object without an agent. StopMove is stricter: on an object without one it raises a script
    // error, hence the pcall.
    Run(R"(
        local U = native.LuaUtil
        U.WaypointChangeSpeed(walker, 3)
        U.LockPlayerRotation(walker, false, true, false, false)
        U.SetMoveAction(walker, function(moving, length) end)
        U.SetAdventureHandStatusChanged(walker, function(walking, length) end)
        U.SetAgentMoveSpeed(native.SceneObject.Create('plain'), 5)  -- no agent: ignored
        U.SetAgentMoveSpeed(walker, 4)
        U.SetMoveTargetWaitTime(walker, 1, 2)
        assert(#U.GetNavMeshPath(native.Vector3(0, 0, 0), native.Vector3(5, 0, 5)) == 0, 'no navigation mesh')
        assert(U.GetNavigation(walker) == nil)
        assert(not pcall(U.StopMove, native.SceneObject.Create('plain')))
    )");
    auto* mover = walker->GetComponent<WaypointMover>();
    EXPECT_EQ(mover->speed, 3.0f);
    // Of the four flags passed to LockPlayerRotation only the second was true, and that is the one
    // that maps to LockY.
    EXPECT_EQ(mover->rotationLock, WaypointMover::LockY);
    auto* agent = walker->GetComponent<PlayerMoveAgent>();
    // An ASSERT rather than an EXPECT, since the lines below dereference the agent.
    ASSERT_NE(agent, nullptr) << "added by SetMoveAction";
    EXPECT_TRUE(agent->MoveAction.IsValid());
    EXPECT_TRUE(agent->ChangeHandStatusAction.IsValid());
    EXPECT_EQ(agent->moveSpeed, 4.0f);
}

}  // namespace
}  // namespace tessary
