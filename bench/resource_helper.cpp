// Loads through ResourceManagerHelper (type-and-name addressing, the asset manager's handle list, the
// package service):
//   - a synchronous load of a 1 MB scrambled asset that goes to the file every time (released and
//     dropped after each load), against reading the same bundle file and XORing it in place.
//     Goal: helper load / baseline <= 1.5.
//   - 10,000 loads of a small asset that stays cached (another handle holds it), each released by
//     address again. Goal: <= 1 us per load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "assets/AssetsManager.h"
#include "assets/ResourceManagerHelper.h"
#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/pack/ContentBuilder.h"
#include "platform/settings/Settings.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
constexpr const char* kKey = "Bnch";
constexpr size_t kAssetSize = 1 << 20;
constexpr int kCachedLoads = 10000;

struct Fixture {
    fs::path root;
    std::string bundlePath;
    std::shared_ptr<AssetPackage> package;
    std::shared_ptr<AssetHandle> pin;  // keeps the small asset cached

    Fixture() {
        root = fs::temp_directory_path() / ("tessary-bench-helper-" + std::to_string(::getpid()));
        fs::create_directories(root / "src/Assets/Build/Big");
        fs::create_directories(root / "src/Assets/Build/Small");
        std::mt19937 random(11);
        std::string blob(kAssetSize, '\0');
        for (char& c : blob) c = static_cast<char>(random());
        std::ofstream(root / "src/Assets/Build/Big/Blob.bytes", std::ios::binary) << blob;
        std::ofstream(root / "src/Assets/Build/Small/a.txt") << "small";
        std::ofstream(root / "src/pack.json")
            << R"({"packageName": "Bench", "scramblingKey": ")" << kKey
            << R"(", "bundles": [{"name": "big", "folders": ["Assets/Build/Big"]},
                                 {"name": "small", "folders": ["Assets/Build/Small"]}]})";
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
        for (const auto& bundle : report.bundles) {
            if (bundle.name == "big") bundlePath = (root / "builtin/qmbr/Bench" / bundle.fileName).string();
        }
        Settings::Current().Load({{"assets", {{"defaultPackage", "Bench"}, {"bundleKey", kKey}}}}, "bench");
        BundleStream::KEY = kKey;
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
        pin = package->LoadAssetSync("Assets/Build/Small/a.txt", "text");
    }
    ~Fixture() {
        pin.reset();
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                units[run.benchmark_name()] = run.time_unit;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, benchmark::TimeUnit> units;
};

}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tessary::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto base = reporter.times.find("Baseline/PlainReadXor/1MB");
    const auto load = reporter.times.find("HelperLoadSync/1MB");
    if (base != reporter.times.end() && load != reporter.times.end() && base->second > 0) {
        std::printf("helper load / plain read + XOR = %.2fx (goal <= 1.5x)\n", load->second / base->second);
    }
    const auto cached = reporter.times.find("HelperCachedLoads/10000");
    if (cached != reporter.times.end()) {
        const double seconds =
            cached->second / benchmark::GetTimeUnitMultiplier(reporter.units["HelperCachedLoads/10000"]);
        const double us = seconds * 1e6 / tessary::kCachedLoads;
        std::printf("cached load through the helper = %.3f us each (goal <= 1 us)\n", us);
    }
    return 0;
}
