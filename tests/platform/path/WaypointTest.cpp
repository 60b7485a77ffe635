// [path] the waypoint registry, straight and curved movement, once and loop, waypoint events at
// every point (also several in one frame), rotation locks, and the script view.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/log/LogSinks.h"
#include "platform/path/PathRegistration.h"
#include "platform/path/WaypointMover.h"
#include "platform/path/WaypointPath.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

class WaypointTest : public ::testing::Test {
protected:
    WaypointTest() : world_(std::make_shared<ManualClock>()), scope_(world_) { RegisterPathTypes(); }

    WaypointPath* MakePath(const std::string& name, std::vector<Vector3> points, bool curved = false) {
        SceneObject* go = world_.CreateObject(name);
        go->transform()->SetPosition({0, 0, 10});
        auto* p = go->AddComponent<WaypointPath>();
        p->points = std::move(points);
        p->curved = curved;
        return p;
    }
    WaypointMover* MakeMover(std::vector<int>& events) {
        auto* m = world_.CreateObject("Walker")->AddComponent<WaypointMover>();
        m->AddWaypointChanged([&events](int i) { events.push_back(i); });
        return m;
    }

    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
};

// A square of side 4 (local), lifted to z = 10 by its object.
const std::vector<Vector3> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};

TEST_F(WaypointTest, StraightMoversReportEachWaypointOnceAndStopOrLoop) {
    WaypointPath* path = MakePath("Square", kSquare);
    EXPECT_EQ(WaypointPath::Find("Square"), path);
    EXPECT_EQ(WaypointPath::Find("Nope"), nullptr);
    std::vector<int> events;
    WaypointMover* m = MakeMover(events);
    m->speed = 2;
    m->startPoint = 1;
    m->SetPath(path);
    EXPECT_EQ(m->transform()->position(), Vector3(4, 0, 10));
    EXPECT_EQ(m->currentPoint(), 1);
    m->Advance(1);  // 2 of the 4 to waypoint 2
    EXPECT_EQ(m->transform()->position(), Vector3(4, 0, 12));
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(m->transform()->eulerAngles().y, 0, 1e-3f) << "faces +z";
    m->Advance(4);  // passes waypoint 2, then reaches the last one (3) and stops there
    EXPECT_EQ(events, (std::vector<int>{2, 3}));
    EXPECT_FALSE(m->isMoving());
    EXPECT_EQ(m->transform()->position(), Vector3(0, 0, 14));
    m->Advance(1);
    EXPECT_EQ(events.size(), 2u);

    // Looping runs the leg back to 0 and goes on; several waypoints in one frame each report.
    events.clear();
    m->loopType = WaypointMover::Loop;
    m->startPoint = 0;
    m->SetPath(path);
    m->Advance(10);  // 20 units: the full round of 16, then 4 more
    EXPECT_EQ(events, (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_EQ(m->currentPoint(), 1);
    EXPECT_EQ(m->transform()->position(), Vector3(4, 0, 10));
    EXPECT_TRUE(m->isMoving());

    // Removing the handler silences it; a disabled path is no longer found.
    m->RemoveWaypointChanged(1);
    m->Advance(2);
    EXPECT_EQ(events.size(), 5u);
    path->SetEnabled(false);
    EXPECT_EQ(WaypointPath::Find("Square"), nullptr);
}

TEST_F(WaypointTest, CurvedMoversPassThroughEveryWaypointAndLocksKeepAngles) {
    WaypointPath* path = MakePath("Arc", {{0, 0, 0}, {4, 0, 2}, {8, 0, 0}, {12, 0, 2}}, true);
    std::vector<int> events;
    WaypointMover* m = MakeMover(events);
    m->rotationLock = WaypointMover::LockY;
    m->transform()->SetEulerAngles({0, 33, 0});
    m->speed = 0.5f;
    m->SetPath(path);
    EXPECT_TRUE(m->curved) << "takes the path's mode";
    Vector3 last = m->transform()->position();
    float bend = 0.0f;
    const float step = 0.5f * 0.05f;
    while (m->isMoving()) {
        const std::size_t heard = events.size();
        m->Advance(0.05f);
        const Vector3 p = m->transform()->position();
        // The arc length comes from 16 chords a leg, a little short of the curve's.
        EXPECT_LT(Vector3::Distance(p, last), step * 1.1f) << "about even speed along the curve";
        bend = std::max(bend, p.z - 10);
        last = p;
        if (events.size() > heard) {
            EXPECT_LT(Vector3::Distance(p, path->GetWaypoint(events.back())), step * 1.1f)
                << "the curve goes through waypoint " << events.back();
        }
    }
    EXPECT_EQ(events, (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(bend, 2.0f, 1e-3f) << "the tangent at waypoint 1 is level: the peak is the waypoint";
    // Halfway along leg 0 the Catmull-Rom point, by hand: (1.75, 1.125), off the straight leg's (2, 1).
    const Vector3 mid = path->Evaluate(0, 0.5f, false);
    EXPECT_NEAR(mid.x, 1.75f, 1e-4f);
    EXPECT_NEAR(mid.z, 11.125f, 1e-4f);
    EXPECT_NEAR(m->transform()->eulerAngles().y, 33, 1e-3f) << "the yaw is locked";
}

TEST_F(WaypointTest, ScriptsStartMoversAndHearWaypoints) {
    MakePath("Line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    LuaEnv env;
    LuaResult r = env.DoString(R"(
        local heard = {}
        local m = native.SceneObject.Create("W"):AddComponent("WaypointMover")
        m.speed = 1
        local id = m:AddWaypointChanged(function(i) heard[#heard + 1] = i end)
        m.path = native.WaypointPath.Find("Line")
        _G.mover, _G.heard = m, heard
        return m.path.count
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values.at(0).AsInteger(), 3);
    for (int i = 0; i < 30; ++i) world_.RunFrame(0.1);  // Update drives the mover by the frame time
    LuaResult heard = env.DoString("return table.concat(heard, ','), mover.isMoving, mover.currentPoint");
    ASSERT_TRUE(heard.ok) << heard.error;
    EXPECT_EQ(heard.values.at(0).AsString(), "1,2");
    EXPECT_FALSE(heard.values.at(1).AsBool());
}

}  // namespace
}  // namespace tessary
