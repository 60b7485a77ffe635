// Per-frame cost of live tweens against a plain loop doing the same easing work.
//
// Each case advances 10,000 values by one frame. The baselines are what a hand-written animation
// loop would do: keep start, change and elapsed time in a struct, apply the same ease, write the
// value. The tween cases run the same motion through TweenManager (pooled tweens, setter
// std::function, loop and callback bookkeeping). The ratio printed at the end is
// tween time / baseline time for each value type; "ns/tween" is the cost of one tween per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/tween/TweenManager.h"

namespace tessary {
namespace {

constexpr int kCount = 10000;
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
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class V>
void BM_PlainLoop(benchmark::State& state) {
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
    std::vector<V> values(kCount);
    TweenManager manager;
    manager.Reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        V* slot = &values[i];
        manager.To([slot] { return *slot; }, [slot](V v) { *slot = v; }, EndValue<V>(), kDuration)
            .SetEase(Ease::OutQuad)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < kCount; ++i) manager.Update(1e-4 * (i % 7), 0.0);  // start them all, spread phases
    for (auto _ : state) {
        manager.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    SetPerTween(state);
}

BENCHMARK(BM_PlainLoop<float>)->Name("Baseline/PlainEaseLoop/float");
BENCHMARK(BM_Tweens<float>)->Name("Tweens/float");
BENCHMARK(BM_PlainLoop<Vector3>)->Name("Baseline/PlainEaseLoop/Vector3");
BENCHMARK(BM_Tweens<Vector3>)->Name("Tweens/Vector3");

// Collects per-iteration times so main can print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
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
    for (const char* type : {"float", "Vector3"}) {
        const auto base = t.find(std::string("Baseline/PlainEaseLoop/") + type);
        const auto tween = t.find(std::string("Tweens/") + type);
        if (base == t.end() || tween == t.end() || base->second <= 0.0) continue;
        std::printf("%-8s tweens / plain loop = %.2fx  (%.2f ns/tween per frame, plain %.2f ns)\n", type,
                    tween->second / base->second, tween->second / tessary::kCount,
                    base->second / tessary::kCount);
    }
    return 0;
}
