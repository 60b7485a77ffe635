// Cost of drawing particles through the UI (SuperUIParticle): one rebuild of the graphic's mesh
// with N live particles (bake into the shared mesh, into the node's space, into the vertex helper).
//
//   BM_ParticleRebuild/N   the rebuild with N particles, measured back to back with the same rebuild
//                          at 100 particles; reports `us_per_op`, `us_per_particle` and
//                          `per_particle_vs_100`.
//
// Goal: the cost grows linearly with the particles (per_particle_vs_100 within 1.5 up to 10,000):
// the scratch lists and bake mesh are reused, so a rebuild does no work per frame beyond the
// particles it draws.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/visuals/UIDrawnMeshes.h"

namespace tessary {
namespace {

struct ParticleScene {
    Application app;
    ScopedCurrentApplication appScope{app};
    World world{std::make_shared<ManualClock>()};
    SuperUIParticle* graphic = nullptr;

    explicit ParticleScene(int particles) {
        World::Scope scope(world);
        RegisterModules();
        app.screen().SetSize(1080, 1920);
        SceneObject* canvas = world.CreateObjectWith<RectTransform>("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* node = world.CreateObjectWith<RectTransform>("Particles", canvas->transform());
        node->SetActive(false);
        auto* ps = node->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->emissionRate = 0.0f;
        ps->startLifetime = 1e6f;
        ps->maxParticles = particles;
        ps->shapeRadius = 50.0f;
        graphic = node->AddComponent<SuperUIParticle>();
        node->SetActive(true);
        ps->Emit(particles);
        world.RunFrame(1.0 / 60);
        world.RunFrame(1.0 / 60);
    }

    std::size_t Rebuild() {
        World::Scope scope(world);
        graphic->UpdateGeometryNow();
        return graphic->mesh().vertices().size();
    }
};

ParticleScene& Scene(int particles) {
    // Built once per size and kept to the end of the process (never torn down: the timings are done).
    static auto* scenes = new std::vector<std::pair<int, ParticleScene*>>();
    for (auto& [key, scene] : *scenes) {
        if (key == particles) return *scene;
    }
    scenes->emplace_back(particles, new ParticleScene(particles));
    return *scenes->back().second;
}

constexpr int kBaseParticles = 100;

void BM_ParticleRebuild(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int particles = static_cast<int>(state.range(0));
    ParticleScene& scene = Scene(particles);
    ParticleScene& baseline = Scene(kBaseParticles);
    constexpr int kRounds = 10;
    double seconds = 0.0, baseSeconds = 0.0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        // One untimed rebuild before each block: the shared bake mesh switches size between the two
        // scenes, which is not what a frame of one scene pays.
        vertices += scene.Rebuild();
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i) vertices += scene.Rebuild();
        const auto t1 = Clock::now();
        vertices += baseline.Rebuild();
        const auto t2 = Clock::now();
        for (int i = 0; i < kRounds; ++i) vertices += baseline.Rebuild();
        const auto t3 = Clock::now();
        seconds += std::chrono::duration<double>(t1 - t0).count();
        baseSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    benchmark::DoNotOptimize(vertices);
    const double ops = static_cast<double>(state.iterations()) * kRounds;
    state.counters["us_per_op"] = seconds * 1e6 / ops;
    state.counters["us_per_particle"] = seconds * 1e6 / ops / particles;
    state.counters["per_particle_vs_100"] =
        baseSeconds > 0.0 ? (seconds / particles) / (baseSeconds / kBaseParticles) : 0.0;
}
BENCHMARK(BM_ParticleRebuild)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessary
