// Reuse against re-creation, measured in the same run:
// - BM_PoolVsInstantiate: SimpleSceneObjectPool Pop + Push of a parked copy of a template (a root
//   with 8 children, each with a transform and a behaviour) against Instantiate + DestroyImmediate
//   of the same (active) template. `speedup` = (instantiate/destroy time) / (pop/push time); the goal is
//   >= 20. /0 parks copies inactive (each pop and push walks the tree's activation callbacks), /1 active.
// - BM_EventDelayFrame/<pending>: one EventDelay frame with <pending> actions waiting: 4 actions
//   scheduled and falling due each frame, against the plain walk over every pending item that a list-based
//   schedule makes. `ratio_vs_walk` = (pass time) / (walk time); the pass should stay flat as <pending> grows
//   (O(due actions), not O(pending)).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "assets/SimpleSceneObjectPool.h"
#include "modules/RegisterModules.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "script/EventDelay.h"

namespace tessary {
namespace {

class Marker : public Behaviour {
    TESSARY_COMPONENT(Marker, Behaviour)

public:
    int value = 0;
};

SceneObject* MakeTemplate(World& world) {
    SceneObject* root = world.CreateObject("Enemy");
    root->AddComponent<Marker>();
    for (int i = 0; i < 8; ++i) world.CreateObject("part", root->transform())->AddComponent<Marker>();
    return root;
}

// Argument 0: copies parked inactive (the usual push); 1: parked active (no activation walk).
void BM_PoolVsInstantiate(benchmark::State& state) {
    const bool keepActive = state.range(0) != 0;
    World world(std::make_shared<ManualClock>());
    World::Scope scope(world);
    SceneObject* prefab = MakeTemplate(world);
    SimpleSceneObjectPool& pool = *SimpleSceneObjectPool::Instance();
    const std::string name = "Build/Npc/Enemy.prefab";
    pool.Push(name, world.Instantiate(*prefab), keepActive, false);
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 200;
    double poolSeconds = 0, createSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            SceneObject* go = pool.Pop(name);
            benchmark::DoNotOptimize(go);
            pool.Push(name, go, keepActive, false);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            SceneObject* go = world.Instantiate(*prefab);
            benchmark::DoNotOptimize(go);
            world.DestroyImmediate(go);
        }
        const auto t2 = Clock::now();
        poolSeconds += std::chrono::duration<double>(t1 - t0).count();
        createSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double rounds = static_cast<double>(state.iterations()) * kRounds;
    state.counters["pool_ns"] = poolSeconds * 1e9 / rounds;
    state.counters["instantiate_ns"] = createSeconds * 1e9 / rounds;
    state.counters["speedup"] = poolSeconds > 0 ? createSeconds / poolSeconds : 0;
    pool.ClearAll();
}
BENCHMARK(BM_PoolVsInstantiate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The list-based schedule: every pending item's waited time grows each pass.
struct ListItem {
    double time = 0, current = 0;
    bool live = true;
};
void WalkAll(std::vector<ListItem>& items, double dt) {
    for (ListItem& item : items) {
        if (item.time > item.current) item.current += dt;
        if (item.live && item.time <= item.current) item.live = false;
    }
    benchmark::ClobberMemory();
}

void BM_EventDelayFrame(benchmark::State& state) {
    const int pending = static_cast<int>(state.range(0));
    RegisterModules();
    LuaEnv env;
    const LuaFunction never = env.Compile("local x = 1");
    EventDelay::Reset();
    for (int i = 0; i < pending; ++i) EventDelay::Execute(never, 1e9);
    std::vector<ListItem> list(static_cast<std::size_t>(pending), ListItem{1e9, 0, true});
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 100;
    constexpr double kDt = 1.0 / 60;
    double passSeconds = 0, walkSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            for (int k = 0; k < 4; ++k) EventDelay::Execute(LuaFunction(), kDt / 2);  // due next pass
            EventDelay::Advance(kDt);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i) WalkAll(list, kDt);
        const auto t2 = Clock::now();
        passSeconds += std::chrono::duration<double>(t1 - t0).count();
        walkSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double passes = static_cast<double>(state.iterations()) * kRounds;
    state.counters["pass_ns"] = passSeconds * 1e9 / passes;
    state.counters["walk_ns"] = walkSeconds * 1e9 / passes;
    state.counters["ratio_vs_walk"] = walkSeconds > 0 ? passSeconds / walkSeconds : 0;
    EventDelay::Reset();
}
BENCHMARK(BM_EventDelayFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessary
