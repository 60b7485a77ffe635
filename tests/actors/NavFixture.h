#pragma once
// Baked walkable levels for the move-agent tests: authored meshes marked as bake geometry and a
// surface baked from them.
#include <memory>
#include <string>

#include "ActorFixture.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/script/LuaEnv.h"

namespace tessary::actors_test {

// A square from (x0, z0) to (x1, z1), its height rising linearly from y0 at x0 to y1 at x1.
inline std::shared_ptr<Mesh> Ramp(float x0, float z0, float x1, float z1, float y0, float y1) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{x0, y0, z0}, {x0, y0, z1}, {x1, y1, z1}, {x1, y1, z0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

inline std::shared_ptr<Mesh> Floor(float x0, float z0, float x1, float z1) { return Ramp(x0, z0, x1, z1, 0, 0); }

// A closed block from (x0, z0) to (x1, z1), h high, standing on y = 0.
inline std::shared_ptr<Mesh> Block(float x0, float z0, float x1, float z1, float h) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {x0, h, z0}, {x1, h, z0}, {x1, h, z1}, {x0, h, z1}});
    mesh->SetTriangles({4, 7, 6, 4, 6, 5, 0, 4, 5, 0, 5, 1, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0, 1, 5, 6, 1, 6, 2});
    return mesh;
}

class NavFixture : public ActorFixture {
protected:
    NavFixture() {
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
    void Bake() {
        auto* surface = world_.CreateObject("Surface")->AddComponent<NavMeshSurface>();
        surface->settings.agentRadius = 0.25f;
        ASSERT_TRUE(surface->BuildNavMesh()) << surface->lastError();
    }

    SceneObject* level_ = nullptr;
};

// A "Player" on a 12 x 12 baked floor carrying agent component A, bound to the script global `agent`
// with its MoveAction (and whatever `extraHandlers` add) appending to the script table `log`.
template <class A>
class AgentOnFloorFixture : public NavFixture {
protected:
    void SetUpAgent(const std::string& extraHandlers = "") {
        AddMesh("Ground", Floor(-6, -6, 6, 6));
        Bake();
        player_ = world_.CreateObject("Player");
        agent_ = player_->AddComponent<A>();
        ASSERT_TRUE(env_.SetGlobal("agent", agent_));
        const LuaResult r = env_.DoString(R"(
            log = {}
            agent.MoveAction = function(moving, length)
                log[#log + 1] = string.format("move %s %.2f", tostring(moving), length)
            end
        )" + extraHandlers);
        ASSERT_TRUE(r.ok) << r.error;
    }
    // The reports since the last call, joined by ", ".
    std::string Reports() {
        const LuaResult r = env_.DoString("local s = table.concat(log, ', '); log = {}; return s");
        return r.ok ? r.values.at(0).AsString() : r.error;
    }

    LuaEnv env_;
    SceneObject* player_ = nullptr;
    A* agent_ = nullptr;
};

}  // namespace tessary::actors_test
