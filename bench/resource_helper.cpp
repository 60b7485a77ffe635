// Loads through ResourceManagerHelper (type-and-name addressing, the asset manager's handle list, the
// package service):
//   - a synchronous load of a 1 MB scrambled asset that goes to the file every time (released and
//     dropped after each load), against reading the same bundle file and XORing it in place.
//     Goal: helper load / baseline <= 1.5.
//   - 10,000 loads of a small asset that stays cached (another handle holds it), each released by
//     address again. Goal: <= 1 us per load.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "assets/AssetsManager.h"
#include "assets/ResourceManagerHelper.h"
#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/settings/Settings.h"

#include "MedianTimes.h"
#include "ScrambledBundle.h"

namespace tessary {
namespace {

constexpr size_t kAssetSize = 1 << 20;
constexpr int kCachedLoads = 10000;

struct Fixture : bench::ScrambledBundle {
    std::string bundlePath;
    std::shared_ptr<AssetHandle> pin;  // keeps the small asset cached

    Fixture()
        : ScrambledBundle("helper",
                          {{"Assets/Build/Big/Blob.bytes", bench::RandomBytes(kAssetSize, 11)},
                           {"Assets/Build/Small/a.txt", "small"}},
                          R"([{"name": "big", "folders": ["Assets/Build/Big"]},
                              {"name": "small", "folders": ["Assets/Build/Small"]}])") {
        bundlePath = BundlePath("big");
        Settings::Current().Load({{"assets", {{"defaultPackage", "Bench"}, {"bundleKey", bench::kBundleKey}}}},
                                 "bench");
        NewRun();
        pin = package->LoadAssetSync("Assets/Build/Small/a.txt", "text");
    }
    ~Fixture() { pin.reset(); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_PlainReadXor(benchmark::State& state) { bench::PlainReadXor(state, Shared().bundlePath, kAssetSize); }

void BM_HelperLoadSync(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        auto asset = std::dynamic_pointer_cast<TextAsset>(
            ResourceManagerHelper::GetPrefab("bytes", "Build/Big/Blob.bytes"));
        if (!asset || asset->Text().size() != kAssetSize) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(asset->Text().data());
        asset.reset();
        ResourceManagerHelper::UnLoadObjectAssets("Build/Big/Blob.bytes");  // next load reads the file
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kAssetSize));
}

void BM_HelperCachedLoads(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        for (int i = 0; i < kCachedLoads; ++i) {
            auto asset = ResourceManagerHelper::GetPrefab("text", "Build/Small/a.txt");
            benchmark::DoNotOptimize(asset.get());
            ResourceManagerHelper::UnLoadObjectAssets("Build/Small/a.txt");
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCachedLoads);
}

BENCHMARK(BM_PlainReadXor)->Name("Baseline/PlainReadXor/1MB");
BENCHMARK(BM_HelperLoadSync)->Name("HelperLoadSync/1MB");
BENCHMARK(BM_HelperCachedLoads)->Name("HelperCachedLoads/10000")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tessary::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto base = reporter.times.find("Baseline/PlainReadXor/1MB");
    const auto load = reporter.times.find("HelperLoadSync/1MB");
    if (base != reporter.times.end() && load != reporter.times.end() && base->second > 0) {
        std::printf("helper load / plain read + XOR = %.2fx (goal <= 1.5x)\n", load->second / base->second);
    }
    const auto cached = reporter.times.find("HelperCachedLoads/10000");
    if (cached != reporter.times.end()) {
        const double seconds = cached->second / benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond);
        const double us = seconds * 1e6 / tessary::kCachedLoads;
        std::printf("cached load through the helper = %.3f us each (goal <= 1 us)\n", us);
    }
    return 0;
}
