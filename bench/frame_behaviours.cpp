// Cost of the per-frame Update walk: a world frame with 10,000 behaviours that override Update,
// against a plain loop calling a virtual function on 10,000 heap objects, measured in the same run.
// BM_FrameVsVirtualLoop reports `ratio` = (world frame time) / (baseline loop time); the goal is < 2.
//
// The world frame includes every phase (input, fixed steps, tasks, end of frame, destroys) - the
// Update walk dominates. The baseline is one class allocated with plain `new`; its loop is compiled
// without (speculative) devirtualization so it stays a real indirect call, like the engine's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/scene/World.h"

namespace tessary {
namespace {

constexpr int kCount = 10000;

class Spin : public Behaviour {
    TESSARY_COMPONENT(Spin, Behaviour)

public:
    long long counter = 0;

protected:
    void Update() override { ++counter; }
};

// Present but without Update: must cost nothing per frame.
class Idle : public Behaviour {
    TESSARY_COMPONENT(Idle, Behaviour)
};

struct Base {
    virtual ~Base() = default;
    virtual void Update() = 0;
};
struct Impl : Base {
    long long counter = 0;
    void Update() override { ++counter; }
};

#if defined(__GNUC__) && !defined(__clang__)
#define TESSARY_NO_DEVIRTUALIZE __attribute__((optimize("no-devirtualize", "no-devirtualize-speculatively")))
#else
#define TESSARY_NO_DEVIRTUALIZE
#endif

TESSARY_NO_DEVIRTUALIZE void CallAll(std::vector<std::unique_ptr<Base>>& objects) {
    for (auto& object : objects) object->Update();
}

struct Scene {
    World world{std::make_shared<ManualClock>()};
    Scene() {
        for (int i = 0; i < kCount; ++i) {
            SceneObject* o = world.CreateObject("o");
            o->AddComponent<Spin>();
            o->AddComponent<Idle>();
        }
        world.RunFrame(1.0 / 60);  // runs every Start: later frames are steady state
    }
};

struct Baseline {
    std::vector<std::unique_ptr<Base>> objects;
    Baseline() {
        objects.reserve(kCount);
        for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<Impl>());
    }
    void Run() {
        CallAll(objects);
        benchmark::ClobberMemory();
    }
};

void BM_WorldFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.world.RunFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WorldFrame);

void BM_VirtualLoop(benchmark::State& state) {
    Baseline baseline;
    for (auto _ : state) baseline.Run();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VirtualLoop);

// Both measured back to back in each iteration; reports nanoseconds per behaviour and the ratio.
void BM_FrameVsVirtualLoop(benchmark::State& state) {
    Scene scene;
    Baseline baseline;
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0.0;
    double loopSeconds = 0.0;
    constexpr int kRounds = 20;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i) scene.world.RunFrame(1.0 / 60);
        const auto t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i) baseline.Run();
        const auto t2 = Clock::now();
        frameSeconds += std::chrono::duration<double>(t1 - t0).count();
        loopSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double calls = static_cast<double>(state.iterations()) * kRounds * kCount;
    state.counters["frame_ns_per_behaviour"] = frameSeconds * 1e9 / calls;
    state.counters["loop_ns_per_object"] = loopSeconds * 1e9 / calls;
    state.counters["ratio"] = loopSeconds > 0.0 ? frameSeconds / loopSeconds : 0.0;
}
BENCHMARK(BM_FrameVsVirtualLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary
