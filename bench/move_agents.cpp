// 200 characters walking a baked 64 x 64 m level at once: one frame of PlayerMoveAgent steps (with
// the surface-height sample each step) against the platform's NavMeshAgent on the same paths, the
// baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "actors/PlayerMoveAgent.h"
#include "modules/RegisterModules.h"
#include "platform/log/LogSinks.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// Builds a flat baked level, puts a grid of walkers on it and measures how long the world takes to
// step them, once per agent type. Each benchmark constructs its own Level, adds its agents and
// hands RunFrames a callback that gives idle agents a new destination. RunFrames calls it with the
// timer paused and then times only the frames, so picking targets stays out of the result. Both
// benchmarks use the same start grid, seed and target range, which keeps the two figures
// comparable.
constexpr int kAgents = 200;

struct Level {
    // The ground gets its mesh, renderer and source components before BuildNavMesh runs as the
    // last step; the outcome goes into ok, which RunFrames checks before timing anything.
    Level() : world(std::make_shared<ManualClock>()), scope(world) {
        RegisterModules();
        SceneObject* ground = world.CreateObject("Ground");
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        ground->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        ground->AddComponent<MeshRenderer>();
        ground->AddComponent<NavMeshSource>();
        ok = world.CreateObject("Surface")->AddComponent<NavMeshSurface>()->BuildNavMesh();
    }
    // Members are built in this order and destroyed in reverse: the log capture exists before the
    // world does, and scope ends before the world it was given.
    ScopedLogCapture log;
    World world;
    World::Scope scope;
    bool ok = false;
};

// Starts every agent on a long walk (restarting those that arrived) and times the frames.
template <class StartWalk>
void RunFrames(benchmark::State& state, Level& level, StartWalk start) {
    if (!level.ok) {
        state.SkipWithError("bake failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        start();
        state.ResumeTiming();
        for (int i = 0; i < 10; ++i) level.world.RunFrame(0.02);
    }
    // One iteration is 200 agents times 10 frames, so 2,000 agent-frames; the flag multiplies that
    // by the iteration count and divides by the elapsed time.
    state.counters["agent-frames/s"] =
        benchmark::Counter(kAgents * 10.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlayerMoveAgents(benchmark::State& state) {
    Level level;
    std::vector<PlayerMoveAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        SceneObject* go = level.world.CreateObject("Walker");
        // Twenty walkers per row, 3 m apart: i = 25 is column 5, row 1, so x = 17 and z = 5. The
        // last, i = 199, stands at x = 59, z = 29, still on the 64 m ground.
        go->transform()->SetPosition({2.0f + static_cast<float>(i % 20) * 3, 0, 2.0f + static_cast<float>(i / 20) * 3});
        agents.push_back(go->AddComponent<PlayerMoveAgent>());
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> p(2, 62);
    RunFrames(state, level, [&] {
        for (PlayerMoveAgent* a : agents) {
            if (!a->MoveStatus()) a->SetDestination({p(rng), 0, p(rng)}, nullptr, nullptr);
        }
    });
}

void BM_NavMeshAgentsBaseline(benchmark::State& state) {
    Level level;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        SceneObject* go = level.world.CreateObject("Walker");
        go->transform()->SetPosition({2.0f + static_cast<float>(i % 20) * 3, 0, 2.0f + static_cast<float>(i / 20) * 3});
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->speed = 1.0f;
        agents.push_back(agent);
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> p(2, 62);
    RunFrames(state, level, [&] {
        for (NavMeshAgent* a : agents) {
            if (a->remainingDistance() <= 0.0f) a->SetDestination({p(rng), 0, p(rng)});
        }
    });
}

BENCHMARK(BM_NavMeshAgentsBaseline)->Name("MoveAgents/NavMeshAgentBaseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerMoveAgents)->Name("MoveAgents/PlayerMoveAgent")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessary

BENCHMARK_MAIN();
