// Synchronous load of a 1 MB asset from a scrambled bundle, against the plain
// baseline of reading the same file and XORing it in place. The load opens the
// bundle (header and table of contents), reads and descrambles the payload and
// decodes it as bytes; the asset is unloaded after every load so each one goes
// to the file. The first opening of a bundle in a run also checks the whole
// file against its CRC-32: BundleLoadFirstOpen starts a new run (restarts the
// service and the package, untimed) before every load, so each measured load pays that
// check; BundleLoadSync is a later load in the same run. Goal: load / baseline
// <= 1.5 for both.
#include <benchmark/benchmark.h>

#include "platform/assetpkg/AssetObject.h"

#include "MedianTimes.h"
#include "ScrambledBundle.h"

namespace tessary {
namespace {

constexpr size_t kAssetSize = 1 << 20;

struct Fixture : bench::ScrambledBundle {
    std::string bundlePath;

    Fixture()
        : ScrambledBundle("bundle", {{"Assets/Big/Blob.bytes", bench::RandomBytes(kAssetSize, 7)}},
                          R"([{"name": "big", "folders": ["Assets/Big"]}])") {
        bundlePath = BundlePath("big");
        NewRun();
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_PlainReadXor(benchmark::State& state) { bench::PlainReadXor(state, Shared().bundlePath, kAssetSize); }

// One load and unload; false when it failed.
bool LoadOnce(Fixture& f, benchmark::State& state) {
    auto handle = f.package->LoadAssetSync("Assets/Big/Blob", "bytes");
    auto asset = handle->GetAssetObject<TextAsset>();
    if (!asset || asset->Text().size() != kAssetSize) {
        state.SkipWithError("load failed");
        return false;
    }
    benchmark::DoNotOptimize(asset->Text().data());
    handle->Release();
    f.package->UnloadUnusedAssets();
    return true;
}

void BM_BundleLoadFirstOpen(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.NewRun();
        state.ResumeTiming();
        if (!LoadOnce(f, state)) break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kAssetSize));
}

void BM_BundleLoadSync(benchmark::State& state) {
    Fixture& f = Shared();
    if (!LoadOnce(f, state)) return;  // the first opening (and its check) is not timed here
    for (auto _ : state) {
        if (!LoadOnce(f, state)) break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kAssetSize));
}

BENCHMARK(BM_PlainReadXor)->Name("Baseline/PlainReadXor/1MB");
BENCHMARK(BM_BundleLoadSync)->Name("BundleLoadSync/1MB");
BENCHMARK(BM_BundleLoadFirstOpen)->Name("BundleLoadFirstOpen/1MB");


}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tessary::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& t = reporter.times;
    const auto base = t.find("Baseline/PlainReadXor/1MB");
    for (const char* name : {"BundleLoadFirstOpen/1MB", "BundleLoadSync/1MB"}) {
        const auto load = t.find(name);
        if (base != t.end() && load != t.end() && base->second > 0)
            std::printf("%s / plain read + XOR = %.2fx (goal <= 1.5x)\n", name, load->second / base->second);
    }
    return 0;
}
