// Scroll container display cost at 1,000 and 100,000 cells: a 600 x 1200 vertical container of
// 600 x 100 cells (spacing 10), scrolled by inertia for 600 frames of 1/60 s with the scroll view's
// velocity held at 3,000 units per second, after 60 warm-up frames (the cell pool fills):
//
//   BM_ContainerScroll/N   us_per_frame, us_per_frame_1k and ratio_vs_1k (time per frame at N / at
//                          1,000, measured in the same run), cells_per_frame (cells scrolled past)
//
// Goal: constant time per frame - the display pass and the scroll index look up only the cells
// near the window (binary search), so the frame does not grow with the cell count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "FlingScene.h"
#include "ui/scroll/LinearScrollContainers.h"

namespace tessary {
namespace {

constexpr int kWarmFrames = 60;
constexpr int kFrames = 600;

struct ContainerScene : bench::FlingScene {
    VerticalScrollContainer* container = nullptr;

    explicit ContainerScene(int count) {
        World::Scope scope(world);
        SceneObject* cell = world.CreateObjectWith<RectTransform>("Cell", canvas);
        RectTransform::Of(cell->transform())->SetSizeDelta({600, 100});
        SceneObject* root = world.CreateObjectWith<RectTransform>("Container", canvas);
        RectTransform::Of(root->transform())->SetSizeDelta({600, 1200});
        SceneObject* content = world.CreateObjectWith<RectTransform>("Content", root->transform());
        RectTransform::Of(content->transform())->SetSizeDelta({600, 1200});
        root->SetActive(false);
        container = root->AddComponent<VerticalScrollContainer>();
        container->SourcePrefabList = {cell->GetHandle()};
        root->SetActive(true);
        Frames(1);
        container->setCellDatasByCellCount(count, Vector2(0, 1));
        Frames(kWarmFrames);
    }
    void Frames(int n) {
        Fling(n, [this] { return container ? container->scrollRect() : nullptr; });
    }
};

struct Measure {
    double secondsPerFrame = 0;
    double cellsPerFrame = 0;
};

Measure Scroll(int count) {
    ContainerScene scene(count);
    const float first = scene.container->CurrentScrollIndexValue;
    const auto t0 = std::chrono::steady_clock::now();
    scene.Frames(kFrames);
    const auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count() / kFrames,
            (scene.container->CurrentScrollIndexValue - first) / kFrames};
}

void BM_ContainerScroll(benchmark::State& state) {
    Measure m, base;
    for (auto _ : state) {
        m = Scroll(static_cast<int>(state.range(0)));
        base = Scroll(1000);
    }
    state.counters["us_per_frame"] = m.secondsPerFrame * 1e6;
    state.counters["us_per_frame_1k"] = base.secondsPerFrame * 1e6;
    state.counters["cells_per_frame"] = m.cellsPerFrame;
    state.counters["ratio_vs_1k"] = base.secondsPerFrame > 0 ? m.secondsPerFrame / base.secondsPerFrame : 0.0;
}
BENCHMARK(BM_ContainerScroll)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary
