// UI cost on canvases of 1,000 to 50,000 widgets (Image + LayoutElement) in vertical groups of 10,
// each group a layout root placed by its anchors:
//
//   BM_LeafChangeFrame/N      one world frame after one leaf's preferred height changed (the canvas
//                             update rebuilds that leaf's group and the leaf's mesh)
//   BM_LeafChangeNestedFrame/N the same with all groups inside one more vertical group, so the whole
//                             canvas is a single layout root (the cost the dirty-subtree rule avoids)
//   BM_Raycast/N              one GraphicRaycaster::Raycast at a point over a widget
//
// Each benchmark measures its own scene and the 1,000-widget scene back to back and reports
// `us_per_op`, `us_per_widget` and `per_widget_vs_1000` (cost per widget at N / at 1,000). Goal: the
// leaf-change frame stays flat (us_per_op near the 1,000 one), while the full rebuild of the nested
// variant and the raycast grow linearly: per_widget_vs_1000 within 1.5 up to 50,000 widgets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/app/Application.h"
#include "platform/events/PointerEventData.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace tessary {
namespace {

constexpr int kPerGroup = 10;
constexpr int kColumns = 40;

struct UiScene {
    Application app;
    ScopedCurrentApplication appScope{app};
    World world{std::make_shared<ManualClock>()};
    GraphicRaycaster* raycaster = nullptr;
    LayoutElement* leaf = nullptr;
    float height = 20.0f;

    UiScene(int widgets, bool nested) {
        World::Scope scope(world);
        app.screen().SetSize(1080, 1920);
        SceneObject* canvasObject = world.CreateObjectWith<RectTransform>("Canvas");
        canvasObject->AddComponent<Canvas>();
        raycaster = canvasObject->AddComponent<GraphicRaycaster>();
        Transform* parent = canvasObject->transform();
        if (nested) {
            SceneObject* panel = world.CreateObjectWith<RectTransform>("panel", parent);
            auto* rt = RectTransform::Of(panel->transform());
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({1, 1});
            rt->SetSizeDelta({0, 0});
            panel->AddComponent<VerticalLayoutGroup>();
            parent = panel->transform();
        }
        const int groups = widgets / kPerGroup;
        for (int g = 0; g < groups; ++g) {
            SceneObject* group = world.CreateObjectWith<RectTransform>("group", parent);
            auto* grt = RectTransform::Of(group->transform());
            const float column = static_cast<float>(g % kColumns) / kColumns;
            grt->SetAnchorMin({column, 0});
            grt->SetAnchorMax({column + 1.0f / kColumns, 1});
            grt->SetSizeDelta({0, 0});
            auto* layout = group->AddComponent<VerticalLayoutGroup>();
            layout->SetChildForceExpandHeight(false);
            for (int i = 0; i < kPerGroup; ++i) {
                SceneObject* widget = world.CreateObjectWith<RectTransform>("widget", group->transform());
                widget->AddComponent<Image>();
                auto* element = widget->AddComponent<LayoutElement>();
                element->SetPreferredHeight(20);
                if (!leaf) leaf = element;
            }
        }
        world.RunFrame(1.0 / 60);
        world.RunFrame(1.0 / 60);
    }

    void LeafChangeFrame() {
        height = height == 20.0f ? 30.0f : 20.0f;
        leaf->SetPreferredHeight(height);
        world.RunFrame(1.0 / 60);
    }

    std::size_t Raycast() {
        World::Scope scope(world);
        PointerEventData data;
        data.position = {10, 1915};  // over the first widget of the first group
        results.clear();
        raycaster->Raycast(data, results);
        return results.size();
    }
    std::vector<RaycastResult> results;
};

UiScene& Scene(int widgets, bool nested) {
    // Built once per size and kept to the end of the process (never torn down: the timings are done).
    static auto* scenes = new std::vector<std::pair<std::pair<int, bool>, UiScene*>>();
    for (auto& [key, scene] : *scenes) {
        if (key.first == widgets && key.second == nested) return *scene;
    }
    scenes->emplace_back(std::make_pair(widgets, nested), new UiScene(widgets, nested));
    return *scenes->back().second;
}

constexpr int kBaseWidgets = 1000;

template <class Op>
void Measure(benchmark::State& state, UiScene& scene, UiScene& baseline, Op op) {
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 10;
    double seconds = 0.0, baseSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i) op(scene);
        const auto t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i) op(baseline);
        const auto t2 = Clock::now();
        seconds += std::chrono::duration<double>(t1 - t0).count();
        baseSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double ops = static_cast<double>(state.iterations()) * kRounds;
    const double widgets = static_cast<double>(state.range(0));
    state.counters["us_per_op"] = seconds * 1e6 / ops;
    state.counters["us_per_op_1000"] = baseSeconds * 1e6 / ops;
    state.counters["us_per_widget"] = seconds * 1e6 / ops / widgets;
    state.counters["per_widget_vs_1000"] =
        baseSeconds > 0.0 ? (seconds / widgets) / (baseSeconds / kBaseWidgets) : 0.0;
}

void BM_LeafChangeFrame(benchmark::State& state) {
    const bool nested = false;
    Measure(state, Scene(static_cast<int>(state.range(0)), nested), Scene(kBaseWidgets, nested),
            [](UiScene& s) { s.LeafChangeFrame(); });
}
BENCHMARK(BM_LeafChangeFrame)->Arg(1000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_LeafChangeNestedFrame(benchmark::State& state) {
    const bool nested = true;
    Measure(state, Scene(static_cast<int>(state.range(0)), nested), Scene(kBaseWidgets, nested),
            [](UiScene& s) { s.LeafChangeFrame(); });
}
BENCHMARK(BM_LeafChangeNestedFrame)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Measure(state, Scene(static_cast<int>(state.range(0)), false), Scene(kBaseWidgets, false),
            [](UiScene& s) { benchmark::DoNotOptimize(s.Raycast()); });
}
BENCHMARK(BM_Raycast)->Arg(1000)->Arg(2000)->Arg(10000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessary
