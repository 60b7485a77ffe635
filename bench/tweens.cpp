// Per-frame cost of live tweens against a plain loop doing the same easing work.
//
// Each case advances 10,000 or 100,000 values by one frame. The baselines are what a hand-written animation
// loop would do: keep start, change and elapsed time in a struct, apply the same ease, write the
// value. The tween cases run the same motion through TweenManager (pooled tweens, setter
// std::function, loop and callback bookkeeping). The ratio printed at the end is
// tween time / baseline time for each value type; "ns/tween" is the cost of one tween per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/tween/TweenManager.h"

#include "MedianTimes.h"
namespace tessary {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kDuration = 1.7f;

// The motion of every case: OutQuad, yoyo for ever, so nothing ever completes.
template <class V>
struct PlainAnim {
    V start{}, change{};
    double elapsed = 0.0;
    V* out = nullptr;
};

template <class V>
void Advance(std::vector<PlainAnim<V>>& anims) {
    for (auto& a : anims) {
        a.elapsed += kFrame;
        double loops = static_cast<long long>(a.elapsed / kDuration);
        float p = static_cast<float>((a.elapsed - loops * kDuration) / kDuration);
        if (static_cast<long long>(loops) & 1) p = 1.0f - p;
        *a.out = a.start + a.change * EaseEvaluate(Ease::OutQuad, p);
    }
}

template <class V>
V EndValue();
template <>
float EndValue<float>() {
    return 10.0f;
}
template <>
Vector3 EndValue<Vector3>() {
    return {1.0f, 2.0f, 3.0f};
}

void SetPerTween(benchmark::State& state) {
    state.counters["ns/tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class V>
void BM_PlainLoop(benchmark::State& state) {
    const int kCount = static_cast<int>(state.range(0));
    std::vector<V> values(kCount);
    std::vector<PlainAnim<V>> anims(kCount);
    for (int i = 0; i < kCount; ++i) {
        anims[i].change = EndValue<V>();
        anims[i].elapsed = i * 1e-4;  // spread the phases like tweens started at different times
        anims[i].out = &values[i];
    }
    for (auto _ : state) {
        Advance(anims);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    SetPerTween(state);
}

template <class V>
void BM_Tweens(benchmark::State& state) {
    const int kCount = static_cast<int>(state.range(0));
    std::vector<V> values(kCount);
    TweenManager manager;
    manager.Reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        V* slot = &values[i];
        manager.To([slot] { return *slot; }, [slot](V v) { *slot = v; }, EndValue<V>(), kDuration)
            .SetEase(Ease::OutQuad)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 7; ++i) manager.Update(1e-4 * i, 0.0);  // start them all
    for (auto _ : state) {
        manager.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    SetPerTween(state);
}

BENCHMARK(BM_PlainLoop<float>)->Name("Baseline/PlainEaseLoop/float")->Arg(10000)->Arg(100000);
BENCHMARK(BM_Tweens<float>)->Name("Tweens/float")->Arg(10000)->Arg(100000);
BENCHMARK(BM_PlainLoop<Vector3>)->Name("Baseline/PlainEaseLoop/Vector3")->Arg(10000)->Arg(100000);
BENCHMARK(BM_Tweens<Vector3>)->Name("Tweens/Vector3")->Arg(10000)->Arg(100000);


}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tessary::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& t = reporter.times;
    for (const char* type : {"float", "Vector3"}) {
        for (const int count : {10000, 100000}) {
            const std::string suffix = std::string(type) + "/" + std::to_string(count);
            const auto base = t.find("Baseline/PlainEaseLoop/" + suffix);
            const auto tween = t.find("Tweens/" + suffix);
            if (base == t.end() || tween == t.end() || base->second <= 0.0) continue;
            std::printf("%-15s tweens / plain loop = %.2fx  (%.2f ns/tween per frame, plain %.2f ns)\n",
                        suffix.c_str(), tween->second / base->second, tween->second / count,
                        base->second / count);
        }
    }
    return 0;
}
