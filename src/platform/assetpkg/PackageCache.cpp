/*
 * Keeps a table of the bundle files on disk with their size, time and, where known, CRC-32, so
 * that a bundle can be looked up without reading it again. Open fills the table from a folder
 * listing matched against the saved index, Contains adds a missing CRC on demand, and
 * RecordVerified and Forget follow changes to the files. These mark the table dirty when the index
 * no longer matches it, and nothing reaches the disk until SaveIndex is called.
 */
#include "platform/assetpkg/PackageCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/CacheIndex.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

constexpr uint64_t kMaxIndexSize = 256ull << 20;
constexpr size_t kParallelStatThreshold = 1024;
constexpr size_t kMaxStatThreads = 8;

}  // namespace

PackageCache::PackageCache(std::string root) : root_(std::move(root)) {}

std::string PackageCache::BundleFolder() const { return JoinPath(root_, "bundles"); }
std::string PackageCache::ManifestFolder() const { return JoinPath(root_, "manifests"); }
std::string PackageCache::BundlePath(const std::string& fileName) const {
    return JoinPath(BundleFolder(), fileName);
}
std::string PackageCache::ManifestPath(const std::string& fileName) const {
    return JoinPath(ManifestFolder(), fileName);
}
std::string PackageCache::VersionPointerPath(const std::string& packageName) const {
    return JoinPath(root_, packageName + ".version");
}
std::string PackageCache::IndexPath() const { return JoinPath(root_, "cache_index.bin"); }

// A missing or unreadable index does not fail Open: files without a matching entry only lose their
// known CRC, which Contains computes again.
void PackageCache::LoadIndex(CacheIndexRecords& index) const {
    std::string bytes, error;
    const std::string path = IndexPath();
    if (!FileExists(path)) return;
    if (!ReadFileCapped(path, kMaxIndexSize, bytes, error)) {
        assetlog::Warning("cache index unreadable, files will be checked again: " + error);
        return;
    }
    if (!ParseCacheIndex(bytes, index))
        assetlog::Warning("cache index " + path + " is damaged; files will be checked again");
}

bool PackageCache::Open(std::string& error) {
    if (!EnsureDirectory(BundleFolder(), error) || !EnsureDirectory(ManifestFolder(), error)) return false;
    CacheIndexRecords index;
    LoadIndex(index);
    records_.clear();
    records_.reserve(index.size());
    dirty_ = false;

    const std::string folder = BundleFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        error = "cannot list " + folder + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    names.reserve(index.size());
    while (const dirent* entry = ::readdir(dir)) {
        if (IsBundleFileName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    // Stat calls dominate a warm start; spread them over a few threads for large caches.
    std::vector<Record> stats(names.size());
    // Kept as char because vector<bool> packs neighbours into one word, which several threads must
    // not write at once.
    std::vector<char> found(names.size(), 0);
    const int dirFd = ::dirfd(dir);
    auto statRange = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            struct stat st {};
            // With AT_SYMLINK_NOFOLLOW a link is reported as a link, so it fails the regular file
            // test and is skipped.
            if (::fstatat(dirFd, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                continue;
            stats[i].size = static_cast<uint64_t>(st.st_size);
            stats[i].mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
            found[i] = 1;
        }
    };
    // hardware_concurrency may return 0, which the clamp turns into 1.
    const size_t threads = names.size() < kParallelStatThreshold
                               ? 1
                               : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxStatThreads);
    // Start of chunk t; neighbours share a boundary, so no name is skipped or taken twice. 2050
    // names on 4 threads split at 0, 512, 1025, 1537 and 2050.
    auto chunk = [&](size_t t) { return t * names.size() / threads; };
    std::vector<std::thread> workers;
    size_t started = 1;  // chunk 0 runs on this thread
    try {
        // `started` grows only after a thread was created, so when one fails it is the first chunk
        // without a thread: if chunk 2 of 4 fails, chunks 2 and 3 run below.
        for (size_t t = 1; t < threads; ++t, ++started)
            workers.emplace_back(statRange, chunk(t), chunk(t + 1));
    } catch (const std::system_error&) {
        // No more threads: the chunks nobody took run here.
    }
    statRange(chunk(0), chunk(1));
    for (size_t t = started; t < threads; ++t) statRange(chunk(t), chunk(t + 1));
    // The workers use dirFd and the local vectors, so they must end before the folder is closed
    // and the results are read.
    for (auto& worker : workers) worker.join();
    ::closedir(dir);

    for (size_t i = 0; i < names.size(); ++i) {
        if (!found[i]) continue;
        Record rec = stats[i];
        auto it = index.find(names[i]);
        if (it != index.end() && it->second.size == rec.size && it->second.mtimeNs == rec.mtimeNs) {
            rec.crc = it->second.crc;
            rec.crcKnown = true;
        } else {
            dirty_ = true;  // new or changed: its CRC is computed when first needed
        }
        records_.emplace(std::move(names[i]), rec);
    }
    // One file gone and one new leave the counts equal, but the new one has already set dirty_
    // above.
    if (records_.size() != index.size()) dirty_ = true;  // files removed behind our back
    return true;
}

bool PackageCache::Contains(const std::string& fileName, uint64_t size, uint32_t crc) {
    auto it = records_.find(fileName);
    // The size is compared first, so a file of the wrong size is never read for its CRC.
    if (it == records_.end() || it->second.size != size) return false;
    Record& rec = it->second;
    if (!rec.crcKnown) {
        std::string error;
        uint32_t actual = 0;
        // A file that cannot be read loses its record, so later calls answer false without trying
        // again.
        if (!FileCrc32(BundlePath(fileName), actual, error)) {
            assetlog::Warning(error);
            records_.erase(it);
            dirty_ = true;
            return false;
        }
        rec.crc = actual;
        rec.crcKnown = true;
        dirty_ = true;
    }
    return rec.crc == crc;
}

// The CRC is taken from the caller, while size and time come from the disk, because the next Open
// compares those two with the file.
void PackageCache::RecordVerified(const std::string& fileName, uint32_t crc) {
    Record rec;
    if (!StatFile(BundlePath(fileName), rec.size, rec.mtimeNs)) {
        Forget(fileName);
        return;
    }
    rec.crc = crc;
    rec.crcKnown = true;
    records_[fileName] = rec;
    dirty_ = true;
}

void PackageCache::Forget(const std::string& fileName) {
    if (records_.erase(fileName) != 0) dirty_ = true;
}

std::vector<std::string> PackageCache::FileNames() const {
    std::vector<std::string> names;
    names.reserve(records_.size());
    for (const auto& [name, rec] : records_) names.push_back(name);
    return names;
}

bool PackageCache::SaveIndex(std::string& error) {
    if (!dirty_) return true;
    uint32_t count = 0;
    // The writer needs the count up front, so both loops must skip the same records. Files without
    // a known CRC stay out of the index and look new to the next Open.
    for (const auto& [name, rec] : records_) count += rec.crcKnown ? 1 : 0;
    CacheIndexWriter writer(count);
    for (const auto& [name, rec] : records_) {
        if (rec.crcKnown) writer.Add(name, {rec.size, rec.mtimeNs, rec.crc});
    }
    const std::string out = writer.Finish();
    if (!WriteFileAtomically(IndexPath(), out, error)) return false;
    // Cleared only after the write succeeded, so a failed save is tried again by the next call.
    dirty_ = false;
    return true;
}

}  // namespace tessary
