// Loop list scrolling cost at 1,000 / 100,000 / 1,000,000 entries of varying sizes (two templates,
// heights 30..119 by entry, paddings 4 and 8), scroll-bar mode (the position table holds every
// entry). Each run warms the pools with 60 frames, then scrolls by inertia for 600 frames of 1/60 s,
// the scroll view's velocity kept at 3,000 units per second (a steady fling):
//
//   BM_InertiaScroll/N   us_per_frame, allocs_per_frame (operator new calls while scrolling),
//                        allocs_per_frame_idle (the same frames without scrolling: the rest of the
//                        frame), entries_per_frame (entries scrolled past) and ratio_vs_1k (time
//                        per frame at N / at 1,000, measured in the same run)
//
// Goal: constant time per frame (only the shown views and O(log n) table work) and no allocation
// once the pools are warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#include "boot/CoroutineMono.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/looplist/LoopView.h"
#include "ui/looplist/LoopViewItem.h"

#include "FlingScene.h"

// Counting replacements of the global allocation functions (every new of the process goes through
// them; GCC cannot see that malloc and free pair up behind them).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tessary {
namespace {

constexpr int kWarmFrames = 60;
constexpr int kFrames = 600;

struct ListScene : bench::FlingScene {
    ScrollRect* scroll = nullptr;
    LoopView* list = nullptr;

    explicit ListScene(int count) {
        World::Scope scope(world);
        world.CreateObject("CoroutineMono")->AddComponent<CoroutineMono>();
        SceneObject* viewObject = world.CreateObjectWith<RectTransform>("List", canvas);
        RectTransform::Of(viewObject->transform())->SetSizeDelta({600, 1200});
        SceneObject* contentObject = world.CreateObjectWith<RectTransform>("Content", viewObject->transform());
        RectTransform::Of(contentObject->transform())->SetSizeDelta({600, 0});
        scroll = viewObject->AddComponent<ScrollRect>();
        scroll->SetContent(RectTransform::Of(contentObject->transform()));
        SceneObject* a = world.CreateObjectWith<RectTransform>("RowA", canvas);
        SceneObject* b = world.CreateObjectWith<RectTransform>("RowB", canvas);
        RectTransform::Of(a->transform())->SetSizeDelta({600, 50});
        RectTransform::Of(b->transform())->SetSizeDelta({600, 80});
        list = viewObject->AddComponent<LoopView>();
        list->mItemPrefabDataList = {{a->GetHandle(), 4.0f, 0, 0.0f}, {b->GetHandle(), 8.0f, 0, 0.0f}};
        list->InitListView(
            count,
            [](LoopView& l, int index) -> LoopViewItem* {
                LoopViewItem* item = l.NewListViewItem(index % 5 == 0 ? "RowB" : "RowA");
                if (item) item->CachedRectTransform()->SetSizeDelta({600, 30.0f + static_cast<float>((index * 37) % 90)});
                return item;
            },
            nullptr);
        list->MovePanelToItemIndex(0, 0, false);
        Frames(kWarmFrames);
    }
    void Frames(int n) {
        Fling(n, [this] { return scroll; });
    }
    ~ListScene() { CoroutineMono::instance.Reset(); PersistentTaskHost::Install(nullptr); }
};

struct Measure {
    double secondsPerFrame = 0;
    double allocationsPerFrame = 0;
    double entriesPerFrame = 0;
};

// speed 0: the same frames without scrolling (what the rest of the frame costs).
Measure Scroll(int count, float speed = 3000.0f) {
    ListScene scene(count);
    scene.speed = speed;
    const int first = scene.list->GetShownItemByIndex(0)->mItemIndex;
    gAllocations = 0;
    gCounting = true;
    const auto t0 = std::chrono::steady_clock::now();
    scene.Frames(kFrames);
    const auto t1 = std::chrono::steady_clock::now();
    gCounting = false;
    return {std::chrono::duration<double>(t1 - t0).count() / kFrames,
            static_cast<double>(gAllocations.load()) / kFrames,
            static_cast<double>(scene.list->GetShownItemByIndex(0)->mItemIndex - first) / kFrames};
}

void BM_InertiaScroll(benchmark::State& state) {
    Measure m;
    Measure base;
    Measure idle;
    for (auto _ : state) {
        m = Scroll(static_cast<int>(state.range(0)));
        base = Scroll(1000);
        idle = Scroll(static_cast<int>(state.range(0)), 0.0f);
    }
    state.counters["entries_per_frame"] = m.entriesPerFrame;
    state.counters["allocs_per_frame_idle"] = idle.allocationsPerFrame;
    state.counters["us_per_frame"] = m.secondsPerFrame * 1e6;
    state.counters["us_per_frame_1k"] = base.secondsPerFrame * 1e6;
    state.counters["allocs_per_frame"] = m.allocationsPerFrame;
    state.counters["ratio_vs_1k"] = base.secondsPerFrame > 0 ? m.secondsPerFrame / base.secondsPerFrame : 0.0;
}
BENCHMARK(BM_InertiaScroll)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary
