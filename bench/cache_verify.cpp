// Verifying a warm cache of 10,000 bundle files at start: list the folder,
// compare size and modification time with the cache index, and answer
// "is this file cached with this CRC" for every file. The baseline is a plain
// stat() of the same files (the least a check of the folder can do); re-hashing
// every file (a cache without an index) is shown for scale. Goal: warm < 50 ms.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/PackageCache.h"

#include "MedianTimes.h"
namespace tessary {
namespace {

namespace fs = std::filesystem;
// The benchmark names and the text printed by main spell out 10000 by hand, so a new count has to
// be changed there too.
constexpr int kFiles = 10000;

// Built once and then only read by the benchmarks. files and sizes run in parallel: entry i of
// both describes the same bundle, and the stat and warm loops index them together.
struct Fixture {
    fs::path root;
    std::vector<std::pair<std::string, uint32_t>> files;  // name, CRC-32
    std::vector<uint64_t> sizes;

    Fixture() {
        root = fs::temp_directory_path() / ("tessary-bench-cache-" + std::to_string(::getpid()));
        PackageCache cache(root.string());
        std::string error;
        if (!cache.Open(error)) {
            std::fprintf(stderr, "bench setup failed: %s\n", error.c_str());
            std::exit(1);
        }
        for (int i = 0; i < kFiles; ++i) {
            const std::string name =
                "bundle" + std::to_string(i) + "_0123456789abcdef0123456789abcdef.bundle";
            // Sizes run from 2048 to 2559 bytes and the fill letter cycles through the alphabet:
            // file 600 holds 2048 + 88 = 2136 bytes of 'c'.
            const std::string content(2048 + (i % 512), static_cast<char>('a' + i % 26));
            // The temporary stream closes at the end of this statement, so the file is fully
            // written before RecordVerified is called for it.
            std::ofstream(cache.BundlePath(name), std::ios::binary) << content;
            files.emplace_back(name, Crc32(content.data(), content.size()));
            sizes.push_back(content.size());
            cache.RecordVerified(name, files.back().second);
        }
        // The warm benchmark opens its own PackageCache objects on this folder, so what was
        // recorded here reaches them only through the saved index.
        if (!cache.SaveIndex(error)) {
            std::fprintf(stderr, "bench setup failed: %s\n", error.c_str());
            std::exit(1);
        }
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The first caller pays for writing the files. Each benchmark calls this before its timing loop,
// which keeps that cost out of the results; the folder is removed at process exit.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_RehashEveryFile(benchmark::State& state) {
    Fixture& f = Shared();
    // Never opened: it only turns names into paths, so no index is involved.
    PackageCache layout(f.root.string());
    for (auto _ : state) {
        int good = 0;
        for (const auto& [name, crc] : f.files) {
            uint32_t actual = 0;
            std::string error;
            // actual is compared only after FileCrc32 has returned true; a failed read counts as 0
            // and leaves good short of kFiles.
            good += FileCrc32(layout.BundlePath(name), actual, error) && actual == crc ? 1 : 0;
        }
        if (good != kFiles) state.SkipWithError("files changed");
    }
}

void BM_StatEveryFile(benchmark::State& state) {
    Fixture& f = Shared();
    PackageCache layout(f.root.string());
    std::vector<std::string> paths;
    // Paths are built before the loop so that the baseline times little more than the stat calls.
    for (const auto& [name, crc] : f.files) paths.push_back(layout.BundlePath(name));
    for (auto _ : state) {
        int good = 0;
        for (size_t i = 0; i < paths.size(); ++i) {
            struct stat st {};
            good += ::stat(paths[i].c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == f.sizes[i] ? 1 : 0;
        }
        if (good != kFiles) state.SkipWithError("files changed");
    }
}

void BM_WarmCacheVerify(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        // A new object in each iteration makes Open start from the folder, as at program start,
        // not from state left in memory.
        PackageCache cache(f.root.string());
        std::string error;
        cache.Open(error);
        int good = 0;
        for (size_t i = 0; i < f.files.size(); ++i) {
            good += cache.Contains(f.files[i].first, f.sizes[i], f.files[i].second) ? 1 : 0;
        }
        if (good != kFiles) state.SkipWithError("cache did not verify");
        cache.SaveIndex(error);  // nothing changed: no write
    }
}

// main prints the stored times as ms without converting them, so it relies on this unit for all
// three.
BENCHMARK(BM_RehashEveryFile)->Name("Baseline/RehashEveryFile/10000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatEveryFile)->Name("Baseline/StatEveryFile/10000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmCacheVerify)->Name("WarmCacheVerify/10000")->Unit(benchmark::kMillisecond);


}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tessary::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& t = reporter.times;
    // A benchmark left out by a filter has no entry here, and its part of the summary is skipped.
    const auto stat = t.find("Baseline/StatEveryFile/10000");
    const auto rehash = t.find("Baseline/RehashEveryFile/10000");
    const auto warm = t.find("WarmCacheVerify/10000");
    if (warm != t.end()) {
        std::printf("warm cache verify of 10000 files: %.2f ms (goal < 50 ms)", warm->second);
        if (stat != t.end() && stat->second > 0)
            std::printf(", %.2fx a plain stat of each file (%.2f ms)", warm->second / stat->second, stat->second);
        // This ratio is the other way up from the stat one: with warm 20 ms, stat 10 ms and
        // re-hash 200 ms the line shows 2.00x and 10.0x.
        if (rehash != t.end() && warm->second > 0)
            std::printf(", re-hashing every file takes %.1fx as long", rehash->second / warm->second);
        std::printf("\n");
    }
    return 0;
}
