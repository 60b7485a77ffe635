// 1,000 ray casts per frame against scenes of 200, 2,000 and 20,000 colliders: the physics scene's
// bounding-volume tree against a brute-force loop over every collider (Collider::Raycast on each,
// keeping the nearest) on the same scene and rays. The ratios printed after the table show how the
// tree's cost grows with the scene (goal: far slower than the collider count) and how it compares
// with the loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// Times one fixed set of rays against the same colliders in two ways, through Physics::Raycast and
// through a nearest-hit loop, then prints how the times relate. SceneOf builds each Scene on first
// use and keeps it, so both benchmarks for a given count see the same geometry and the setup stays
// outside the timed loops. RatioReporter stores times by benchmark name as runs are reported, and
// main looks them up by literal names, so a renamed benchmark or changed argument must be matched
// there.
constexpr int kRays = 1000;

// Colliders spread over a square whose side grows with the count (constant density, as a
// larger level would be); rays cross the whole square near the ground.
struct Scene {
    explicit Scene(int count) : world(std::make_shared<ManualClock>()), scope(world) {
        RegisterPhysicsTypes();
        std::mt19937 rng(42);
        // The side follows the square root of the count, which gives one collider per 16 square
        // units at each size: 200 colliders get a side of about 57, and 20,000 about 566.
        const float side = std::sqrt(static_cast<float>(count)) * 4.0f;
        std::uniform_real_distribution<float> pos(-side / 2, side / 2), y(0, 3), size(0.3f, 1.5f);
        for (int i = 0; i < count; ++i) {
            SceneObject* go = world.CreateObject("c");
            go->transform()->SetPosition({pos(rng), y(rng), pos(rng)});
            Collider* c = nullptr;
            if (i % 2 == 0) {
                auto* s = go->AddComponent<SphereCollider>();
                s->SetRadius(size(rng));
                c = s;
            } else {
                go->transform()->SetEulerAngles({0, pos(rng), 0});
                auto* b = go->AddComponent<BoxCollider>();
                b->SetSize({size(rng), size(rng), size(rng)});
                c = b;
            }
            colliders.push_back(c);
        }
        for (int r = 0; r < kRays; ++r) {
            const Vector3 origin(pos(rng), y(rng), pos(rng));
            rays.emplace_back(origin, Vector3(pos(rng), 0.05f * pos(rng), pos(rng)));
        }
        maxDistance = side;
    }
    World world;
    World::Scope scope;
    std::vector<Collider*> colliders;
    std::vector<Ray> rays;
    float maxDistance = 0;
};

Scene& SceneOf(int count) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& s = scenes[count];
    if (!s) s = std::make_unique<Scene>(count);
    return *s;
}

void BM_Tree(benchmark::State& state) {
    Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    // Physics::Raycast takes no world, and scenes of other sizes stay alive in the cache, so this
    // run's own world is put in scope first.
    World::Scope scope(scene.world);
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& ray : scene.rays) {
            RaycastHit hit;
            hits += Physics::Raycast(ray, hit, scene.maxDistance) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    // The hits add up over all iterations, so dividing gives one pass: 1,200 hits in 3 iterations
    // report 400.
    state.counters["hits/frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_BruteForce(benchmark::State& state) {
    Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    World::Scope scope(scene.world);
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& ray : scene.rays) {
            float best = scene.maxDistance;
            bool found = false;
            for (const Collider* c : scene.colliders) {
                RaycastHit hit;
                // The nearest distance so far is passed as the limit for the next collider. A
                // separate found flag is needed because best starts at maxDistance and cannot by
                // itself tell a hit from a miss.
                if (c->Raycast(ray, hit, best)) best = hit.distance, found = true;
            }
            hits += found ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BruteForce)->Name("Baseline/BruteForce")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree)->Name("Tree")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps plain iteration runs and skips aggregates; a later run with the same name overwrites
    // the earlier time.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tessary::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& t = reporter.times;
    auto at = [&](const std::string& name) {
        const auto it = t.find(name);
        // Zero stands for a benchmark with no recorded time, such as one filtered out on the
        // command line; the checks below then skip its line, which also avoids dividing by zero.
        return it == t.end() ? 0.0 : it->second;
    };
    for (const char* n : {"200", "2000", "20000"}) {
        const double tree = at(std::string("Tree/") + n), brute = at(std::string("Baseline/BruteForce/") + n);
        if (tree > 0 && brute > 0)
            std::printf("%6s colliders: tree / brute force = %.4f  (tree %.3f ms, brute %.3f ms per 1,000 rays)\n", n,
                        tree / brute, tree, brute);
    }
    // With 0.2 ms for 200 colliders and 0.5 ms for 20,000, this prints 2.50x.
    const double t200 = at("Tree/200"), t20000 = at("Tree/20000");
    if (t200 > 0 && t20000 > 0)
        std::printf("tree growth 200 -> 20,000 colliders (100x): %.2fx\n", t20000 / t200);
    return 0;
}
