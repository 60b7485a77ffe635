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
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/pack/ContentBuilder.h"

#include "MedianTimes.h"
namespace tessary {
namespace {

namespace fs = std::filesystem;
constexpr const char* kKey = "Bnch";
constexpr size_t kAssetSize = 1 << 20;

struct Fixture {
    fs::path root;
    std::string bundlePath;
    std::shared_ptr<AssetPackage> package;

    Fixture() {
        root = fs::temp_directory_path() / ("tessary-bench-bundle-" + std::to_string(::getpid()));
        fs::create_directories(root / "src/Assets/Big");
        std::mt19937 random(7);
        std::string blob(kAssetSize, '\0');
        for (char& c : blob) c = static_cast<char>(random());
        std::ofstream(root / "src/Assets/Big/Blob.bytes", std::ios::binary) << blob;
        std::ofstream(root / "src/pack.json")
            << R"({"packageName": "Bench", "scramblingKey": ")" << kKey
            << R"(", "bundles": [{"name": "big", "folders": ["Assets/Big"]}]})";
        PackConfig config;
        std::string error;
        BuildReport report;
        ContentBuilder builder;
        if (!PackConfig::Load((root / "src/pack.json").string(), config, error) ||
            !builder.Build(config, {(root / "repo").string(), "1", (root / "builtin").string(), {}, false},
                           report, error)) {
            std::fprintf(stderr, "bench setup failed: %s\n", error.c_str());
            std::exit(1);
        }
        bundlePath = (root / "builtin/qmbr/Bench" / report.bundles.front().fileName).string();
        BundleStream::KEY = kKey;
        NewRun();
    }
    // A new run of the service and the package: its bundles count as not yet opened.
    void NewRun() {
        package.reset();
        if (AssetPackageService::IsInitialized()) AssetPackageService::Destroy();
        AssetPackageService::Initialize();
        AssetPackageService::SetSettings({(root / "data").string(), (root / "builtin").string(), {}, {}});
        package = AssetPackageService::CreatePackage("Bench");
        InitializeParameters p;
        p.playMode = EPlayMode::OfflinePlayMode;
        auto op = package->InitializeAsync(p);
        while (!op->IsDone()) AssetPackageService::Update();
        if (op->Status() != EOperationStatus::Succeed) {
            std::fprintf(stderr, "bench setup failed: %s\n", op->Error().c_str());
            std::exit(1);
        }
    }
    ~Fixture() {
        package.reset();
        AssetPackageService::Destroy();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_PlainReadXor(benchmark::State& state) {
    Fixture& f = Shared();
    BundleKeyBytes key;
    ParseBundleKey(kKey, key);
    for (auto _ : state) {
        const int fd = ::open(f.bundlePath.c_str(), O_RDONLY);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        std::vector<uint8_t> buffer(static_cast<size_t>(size));
        ssize_t n = ::pread(fd, buffer.data(), buffer.size(), 0);
        ::close(fd);
        XorScramble(buffer.data(), static_cast<size_t>(n), 0, key);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kAssetSize));
}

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
