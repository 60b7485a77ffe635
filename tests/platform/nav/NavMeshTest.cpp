// [nav] baking hand-authored geometry, paths around an obstacle, partial and invalid paths, the
// area mask, sampling, run-time rebuilds, agents, and the script view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/log/LogSinks.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavRegistration.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// A flat square from (x0, z0) to (x1, z1) at height y, facing up.
std::shared_ptr<Mesh> Floor(float x0, float z0, float x1, float z1, float y = 0) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

// A closed block from (x0, z0) to (x1, z1), h high, standing on y = 0 (top and sides, wound
// clockwise seen from outside).
std::shared_ptr<Mesh> Block(float x0, float z0, float x1, float z1, float h) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {x0, h, z0}, {x1, h, z0}, {x1, h, z1}, {x0, h, z1}});
    mesh->SetTriangles({4, 7, 6, 4, 6, 5,    // top
                        0, 4, 5, 0, 5, 1,    // -z
                        2, 6, 7, 2, 7, 3,    // +z
                        3, 7, 4, 3, 4, 0,    // -x
                        1, 5, 6, 1, 6, 2});  // +x
    return mesh;
}

class NavMeshTest : public ::testing::Test {
protected:
    NavMeshTest() : world_(std::make_shared<ManualClock>()), scope_(world_) {
        RegisterNavTypes();
        level_ = world_.CreateObject("Level");
        level_->AddComponent<NavMeshSource>();
    }

    SceneObject* AddMesh(const std::string& name, std::shared_ptr<Mesh> mesh, int area = 0) {
        SceneObject* go = world_.CreateObject(name, level_->transform());
        go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
        go->AddComponent<MeshRenderer>();
        if (area != 0) go->AddComponent<NavMeshSource>()->SetArea(area);
        return go;
    }
    NavMeshSurface* Bake(int geometry = NavMeshSurface::RenderMeshes) {
        auto* surface = world_.CreateObject("Surface")->AddComponent<NavMeshSurface>();
        surface->useGeometry = geometry;
        EXPECT_TRUE(surface->BuildNavMesh()) << surface->lastError();
        return surface;
    }

    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
    SceneObject* level_ = nullptr;
};

TEST_F(NavMeshTest, APathGoesAroundAWallWithCornersAtItsEnds) {
    // Hand-authored: a 10 x 10 floor and a wall block (x in [-0.5, 0.5], z in [-3, 3], 2 high)
    // marked as an obstacle.
    AddMesh("Ground", Floor(-5, -5, 5, 5));
    AddMesh("Wall", Block(-0.5f, -3, 0.5f, 3, 2), NavMeshSource::kNotWalkable);
    NavMeshSurface* surface = Bake();
    ASSERT_GT(surface->data()->polygonCount(), 0);

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, 0}, {3, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    const auto& c = path.corners();
    ASSERT_GE(c.size(), 4u) << "start, two corners past the wall's end, end";
    EXPECT_NEAR(c.front().x, -3, 0.05f);
    EXPECT_NEAR(c.front().z, 0, 0.05f);
    EXPECT_NEAR(c.back().x, 3, 0.05f);
    EXPECT_NEAR(c.back().z, 0, 0.05f);
    // Distance from a point to the wall's footprint (x in [-0.5, 0.5], z in [-3, 3]).
    auto toWall = [](const Vector3& p) {
        const float dx = std::max(0.0f, std::fabs(p.x) - 0.5f), dz = std::max(0.0f, std::fabs(p.z) - 3.0f);
        return std::sqrt(dx * dx + dz * dz);
    };
    // The inner corners turn round one end of the wall, about one agent radius (0.5) from it
    // (within a voxel, 1/6), all on the same side.
    const float side = c[1].z > 0 ? 1.0f : -1.0f;
    for (std::size_t i = 1; i + 1 < c.size(); ++i) {
        EXPECT_GT(c[i].z * side, 3.0f) << i;
        EXPECT_NEAR(toWall(c[i]), 0.5f, 0.25f) << i;
        EXPECT_NEAR(c[i].y, 0, 0.2f) << i;
    }
    // No leg comes nearer the wall than the radius less a voxel.
    for (std::size_t i = 1; i < c.size(); ++i) {
        for (int k = 0; k <= 20; ++k) {
            const Vector3 p = Vector3::Lerp(c[i - 1], c[i], static_cast<float>(k) / 20.0f);
            EXPECT_GT(toWall(p), 0.5f - 0.17f) << "leg " << i;
        }
    }
    // Round the end: two legs out to z ~ 3.2 and across the wall's grown width, far longer than
    // the straight 6.
    EXPECT_GT(path.Length(), 2 * std::sqrt(2.0f * 2.0f + 3.0f * 3.0f) + 1.0f);
    EXPECT_LT(path.Length(), 2 * std::sqrt(2.0f * 2.0f + 3.7f * 3.7f) + 2.2f);

    // The same level as colliders (the floor's exact triangles, the wall as a box) bakes to the
    // same way round.
    surface->RemoveData();
    world_.Find("Ground")->AddComponent<MeshCollider>();
    SceneObject* wall = world_.Find("Wall");
    auto* box = wall->AddComponent<BoxCollider>();
    box->SetCenter({0, 1, 0});
    box->SetSize({1, 2, 6});
    Bake(NavMeshSurface::PhysicsColliders);
    NavMeshPath again;
    ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, 0}, {3, 0, 0}, NavMesh::AllAreas, again));
    EXPECT_EQ(again.status(), NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(again.Length(), path.Length(), 0.2f);
}

TEST_F(NavMeshTest, PartialAndInvalidPathsAndTheAreaMask) {
    AddMesh("Main", Floor(-5, -5, 5, 5));
    AddMesh("Island", Floor(20, -2, 24, 2));
    AddMesh("Ground8", Floor(-5, 10, 5, 14), 3);  // area 3: the ground layer index 8 selects it
    Bake();

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {22, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    ASSERT_GE(path.corners().size(), 2u);
    EXPECT_GT(path.corners().back().x, 4.0f) << "it ends at the edge nearest the island";
    EXPECT_LT(path.corners().back().x, 5.01f);

    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {60, 0, 60}, NavMesh::AllAreas, path)) << "end off the mesh";
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners().empty());
    EXPECT_FALSE(NavMesh::CalculatePath({0, 30, 0}, {1, 0, 1}, NavMesh::AllAreas, path)) << "start far above";

    // Mask 8 (bit 3) walks only area 3; mask 1 (area 0) cannot start there.
    ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, 12}, {3, 0, 12}, 8, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    EXPECT_FALSE(NavMesh::CalculatePath({-3, 0, 12}, {3, 0, 12}, 1, path));
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, 8, path));

    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({0, 0.7f, 7}, hit, 3, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0, 0.2f);
    EXPECT_GT(hit.position.z, 4.0f);
    EXPECT_LT(hit.position.z, 5.01f);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0.7f, 7}, hit, 1, NavMesh::AllAreas)) << "too far";
    EXPECT_FALSE(hit.hit);
}

TEST_F(NavMeshTest, SurfacesRebuildAtRunTimeAndAgentsWalkTheirPaths) {
    SceneObject* ground = AddMesh("Ground", Floor(-5, -5, 5, 5));
    NavMeshSurface* surface = Bake();
    SceneObject* walker = world_.CreateObject("Walker");
    walker->transform()->SetPosition({-4, 0, -4});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    agent->speed = 2;
    agent->stoppingDistance = 0.5f;
    ASSERT_TRUE(agent->SetDestination({4, 0, 4}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(agent->remainingDistance(), std::sqrt(128.0f), 0.1f);
    for (int i = 0; i < 10; ++i) agent->Advance(0.1f);
    EXPECT_NEAR(agent->remainingDistance(), std::sqrt(128.0f) - 2, 0.1f);
    EXPECT_NEAR(agent->velocity().magnitude(), 2, 1e-3f);
    EXPECT_NEAR(walker->transform()->eulerAngles().y, 45, 1) << "turned towards the heading";
    for (int i = 0; i < 100; ++i) agent->Advance(0.1f);
    EXPECT_NEAR(agent->remainingDistance(), 0.5f, 1e-3f) << "stops at the stopping distance";

    // The ground grows; a rebuild reaches the new part.
    ground->GetComponent<MeshFilter>()->SetSharedMesh(Floor(-5, -5, 15, 5));
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {12, 0, 0}, NavMesh::AllAreas, path));
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {12, 0, 0}, NavMesh::AllAreas, path));
    surface->RemoveData();
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    EXPECT_FALSE(agent->hasPath());

    // Nothing marked: the bake fails with a reason and keeps no data.
    level_->GetComponent<NavMeshSource>()->SetEnabled(false);
    EXPECT_FALSE(surface->BuildNavMesh());
    EXPECT_FALSE(surface->HasData());
    EXPECT_TRUE(log_->Contains("bake failed: no geometry to bake"));
}

TEST_F(NavMeshTest, ScriptsBakeQueryAndSteer) {
    AddMesh("Ground", Floor(-5, -5, 5, 5));
    LuaEnv env;
    LuaResult r = env.DoString(R"(
        local surface = native.SceneObject.Create("S"):AddComponent("NavMeshSurface")
        surface.agentRadius = 0.25
        local ok = surface:BuildNavMesh()
        local path = native.NavMeshPath()
        local found = native.NavMesh.CalculatePath(native.Vector3(-4, 0, 0), native.Vector3(4, 0, 0), -1, path)
        local corners = path.corners
        local hit = native.NavMesh.SamplePosition(native.Vector3(0, 1, 0), 2, -1)
        local agent = native.SceneObject.Create("A"):AddComponent("NavMeshAgent")
        local going = agent:SetDestination(native.Vector3(2, 0, 0))
        return string.format("%s %s %d %.1f %s %.1f %s %s", tostring(ok), tostring(found), #corners, corners[#corners].x,
            tostring(hit.hit), hit.position.y, tostring(going), tostring(path.status == native.NavMeshPathStatus.PathComplete))
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values.at(0).AsString(), "true true 2 4.0 true 0.0 true true");
}

}  // namespace
}  // namespace tessary
