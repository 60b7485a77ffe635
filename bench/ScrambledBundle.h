#pragma once
// A scrambled asset package built into a temporary folder for the asset-loading benchmarks: the
// content builder packs the given files into bundles under builtin/, the package service runs in
// offline mode over them, and BM_PlainReadXor is the plain baseline (read a bundle file, XOR it
// in place).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/pack/ContentBuilder.h"

namespace tessary::bench {

constexpr const char* kBundleKey = "Bnch";

struct BundleFile {
    std::string path;  // under src/, e.g. "Assets/Big/Blob.bytes"
    std::string bytes;
};

class ScrambledBundle {
public:
    // Packs `files` into package "Bench" under a fresh folder named after `tag`; `bundlesJson` is
    // the pack configuration's "bundles" array. Exits the process when the build fails.
    ScrambledBundle(const std::string& tag, const std::vector<BundleFile>& files, const std::string& bundlesJson) {
        root = std::filesystem::temp_directory_path() / ("tessary-bench-" + tag + "-" + std::to_string(::getpid()));
        for (const BundleFile& file : files) {
            const std::filesystem::path target = root / "src" / file.path;
            std::filesystem::create_directories(target.parent_path());
            std::ofstream(target, std::ios::binary) << file.bytes;
        }
        std::ofstream(root / "src/pack.json") << R"({"packageName": "Bench", "scramblingKey": ")" << kBundleKey
                                              << R"(", "bundles": )" << bundlesJson << "}";
        PackConfig config;
        std::string error;
        ContentBuilder builder;
        if (!PackConfig::Load((root / "src/pack.json").string(), config, error) ||
            !builder.Build(config, {(root / "repo").string(), "1", (root / "builtin").string(), {}, false},
                           report, error))
            Fail(error);
        BundleStream::KEY = kBundleKey;
    }
    ~ScrambledBundle() {
        package.reset();
        if (AssetPackageService::IsInitialized()) AssetPackageService::Destroy();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // The built file of bundle `name`.
    std::string BundlePath(const std::string& name) const {
        for (const auto& bundle : report.bundles)
            if (bundle.name == name) return (root / "builtin/qmbr/Bench" / bundle.fileName).string();
        Fail("no bundle " + name);
        return {};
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
        if (op->Status() != EOperationStatus::Succeed) Fail(op->Error());
    }

    std::filesystem::path root;
    BuildReport report;
    std::shared_ptr<AssetPackage> package;

private:
    [[noreturn]] static void Fail(const std::string& error) {
        std::fprintf(stderr, "bench setup failed: %s\n", error.c_str());
        std::exit(1);
    }
};

// The baseline: read the whole bundle file at `bundlePath` and descramble it in place.
inline void PlainReadXor(benchmark::State& state, const std::string& bundlePath, size_t assetSize) {
    BundleKeyBytes key;
    ParseBundleKey(kBundleKey, key);
    for (auto _ : state) {
        const int fd = ::open(bundlePath.c_str(), O_RDONLY);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        std::vector<uint8_t> buffer(static_cast<size_t>(size));
        ssize_t n = ::pread(fd, buffer.data(), buffer.size(), 0);
        ::close(fd);
        XorScramble(buffer.data(), static_cast<size_t>(n), 0, key);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(assetSize));
}

// `size` bytes of a fixed pseudo-random sequence.
inline std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string blob(size, '\0');
    for (char& c : blob) c = static_cast<char>(random());
    return blob;
}

}  // namespace tessary::bench
