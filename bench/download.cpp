// FileDownloader against `curl --parallel --parallel-max 10`, both fetching the same files from a
// DevServer on loopback with 10 transfers at once, onto the same disk. Goal: FileDownloader within
// 1.2x of curl. FileDownloader's time includes making every file durable (curl leaves them in the
// page cache): when it reports success, the files are on disk.
//
// Each iteration runs both (alternating which goes first) into emptied cache folders on a real
// disk (beside this program, in the build folder: a memory folder would hide the cost of syncing
// and renaming); the reported time is FileDownloader's; the counters give both medians and their
// ratio.
//
// Environment (for quick runs):
//   TESSARY_BENCH_DOWNLOAD_FILES  number of files          (default 2000)
//   TESSARY_BENCH_DOWNLOAD_MB     total size in megabytes  (default 200)
//   TESSARY_BENCH_FRAME_MS        main-thread frame time while FileDownloader runs (default 16)
//   TESSARY_BENCH_DOWNLOAD_DIR    folder for the repository and caches (default: this program's)
//   TESSARY_BENCH_VERBOSE         print each iteration's two times
//
// The argument is DownloaderOptions::workerThreads: 1 = a single transfer thread, like curl's one
// process (the fair comparison); 0 = automatic (up to 4 threads).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/DevServer.h"
#include "platform/web/FileDownloader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return (end && *end == 0 && value > 0) ? value : fallback;
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

// The repository, its server and the file list, made once per process.
struct Fixture {
    fs::path root;
    fs::path repo;
    std::unique_ptr<tessary::DevServer> server;
    std::vector<tessary::DownloadFile> files;
    uint64_t totalBytes = 0;
    std::string error;

    Fixture() {
        long count = EnvNumber("TESSARY_BENCH_DOWNLOAD_FILES", 2000);
        long megabytes = EnvNumber("TESSARY_BENCH_DOWNLOAD_MB", 200);
        const char* base = std::getenv("TESSARY_BENCH_DOWNLOAD_DIR");
        std::error_code ec;
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        fs::path folder = base && *base ? fs::path(base) : !ec ? self.parent_path() : fs::current_path();
        root = folder / ("tessary-bench-download-" + std::to_string(::getpid()));
        repo = root / "repo";
        fs::create_directories(repo);
        server = std::make_unique<tessary::DevServer>(repo);
        if (!server->Start(0, error)) return;

        uint64_t average = static_cast<uint64_t>(megabytes) * 1000000 / static_cast<uint64_t>(count);
        uint64_t state = 0x9e3779b97f4a7c15ull;
        for (long i = 0; i < count; ++i) {
            // Sizes spread from half to one and a half times the average.
            uint64_t size = average / 2 + (average * static_cast<uint64_t>(i % 101)) / 100;
            std::string bytes(size, '\0');
            for (size_t k = 0; k < size; ++k) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                bytes[k] = static_cast<char>(state);
            }
            char name[32];
            std::snprintf(name, sizeof(name), "f%05ld.bundle", i);
            std::ofstream(repo / name, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(size));
            tessary::DownloadFile file;
            file.name = name;
            file.url = server->BaseUrl() + "/" + name;
            file.size = size;
            file.crc32 =
                static_cast<uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.data()), size));
            file.sha256 = Sha256Hex(bytes);
            files.push_back(std::move(file));
            totalBytes += size;
        }
    }
    ~Fixture() {
        server.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

fs::path FreshFolder(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path);
    return path;
}

// Seconds FileDownloader takes for the whole list; negative on failure.
double RunFileDownloader(Fixture& f, const fs::path& cache, long frameMs, int workerThreads) {
    std::vector<tessary::DownloadFile> files = f.files;
    for (auto& file : files) file.destinationPath = (cache / file.name).string();
    tessary::DownloaderOptions options;
    options.maxConcurrent = 10;
    options.workerThreads = workerThreads;
    auto start = Clock::now();
    tessary::FileDownloader downloader(std::move(files), options);
    downloader.BeginDownload();
    while (!downloader.IsDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
        downloader.Update();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return downloader.Succeeded() ? seconds : -1;
}

// Seconds `curl --parallel --parallel-max 10` takes for the same list; negative on failure.
double RunCurl(Fixture& f, const fs::path& cache) {
    fs::path config = f.root / "curl.config";
    {
        std::ofstream out(config);
        for (auto& file : f.files) {
            out << "url = \"" << file.url << "\"\n";
            out << "output = \"" << (cache / file.name).string() << "\"\n";
        }
    }
    std::string configPath = config.string();
    const char* argv[] = {
        "curl",     "--parallel",       "--parallel-max", "10", "--fail", "--silent", "--no-progress-meter",
        "--config", configPath.c_str(), nullptr};
    auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_FileDownloaderVsCurl(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    long frameMs = EnvNumber("TESSARY_BENCH_FRAME_MS", 16);
    int workerThreads = static_cast<int>(state.range(0));
    std::vector<double> ours, curl;
    for (auto _ : state) {
        fs::path oursCache = FreshFolder(f.root / "cache-tessary");
        fs::path curlCache = FreshFolder(f.root / "cache-curl");
        double a = 0, b = 0;
        if (ours.size() % 2 == 0) {
            a = RunFileDownloader(f, oursCache, frameMs, workerThreads);
            b = RunCurl(f, curlCache);
        } else {
            b = RunCurl(f, curlCache);
            a = RunFileDownloader(f, oursCache, frameMs, workerThreads);
        }
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "FileDownloader failed" : "curl failed");
            return;
        }
        state.SetIterationTime(a);
        if (std::getenv("TESSARY_BENCH_VERBOSE"))
            std::fprintf(stderr, "ours %.0f ms, curl %.0f ms\n", a * 1000, b * 1000);
        ours.push_back(a);
        curl.push_back(b);
    }
    // Medians: other work on the machine disturbs single runs of either side.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.SetBytesProcessed(static_cast<int64_t>(f.totalBytes) * state.iterations());
    state.counters["files"] = static_cast<double>(f.files.size());
    state.counters["MB"] = static_cast<double>(f.totalBytes) / 1e6;
    state.counters["ours_median_ms"] = median(ours) * 1000;
    state.counters["curl_median_ms"] = median(curl) * 1000;
    state.counters["ratio_vs_curl"] = median(ours) / median(curl);
}

BENCHMARK(BM_FileDownloaderVsCurl)
    ->ArgName("workerThreads")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace
