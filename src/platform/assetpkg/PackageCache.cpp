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
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

constexpr char kIndexMagic[4] = {'T', 'S', 'C', 'I'};
constexpr uint32_t kIndexVersion = 1;
constexpr uint64_t kMaxIndexSize = 256ull << 20;
constexpr size_t kParallelStatThreshold = 1024;
constexpr size_t kMaxStatThreads = 8;

bool IsBundleFileName(std::string_view name) {
    constexpr std::string_view kSuffix = ".bundle";
    return name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix &&
           IsSafeFileName(name) && name[0] != '.';
}

void Put(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
template <class T>
void PutLE(std::string& out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff));
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    bool Get(T& v) {
        if (bytes_.size() - at_ < sizeof(T)) return false;
        uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
        v = static_cast<T>(value);
        at_ += sizeof(T);
        return true;
    }
    bool Text(size_t n, std::string& out) {
        if (bytes_.size() - at_ < n) return false;
        out.assign(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    size_t At() const { return at_; }
    size_t Remaining() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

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

void PackageCache::LoadIndex(std::unordered_map<std::string, Record>& index) const {
    std::string bytes, error;
    const std::string path = IndexPath();
    if (!FileExists(path)) return;
    if (!ReadFileCapped(path, kMaxIndexSize, bytes, error)) {
        assetlog::Warning("cache index unreadable, files will be checked again: " + error);
        return;
    }
    auto fail = [&] {
        assetlog::Warning("cache index " + path + " is damaged; files will be checked again");
        index.clear();
    };
    if (bytes.size() < 16 || std::memcmp(bytes.data(), kIndexMagic, 4) != 0) return fail();
    Reader tail(std::string_view(bytes).substr(bytes.size() - 4));
    uint32_t storedCrc = 0;
    tail.Get(storedCrc);
    if (Crc32(bytes.data(), bytes.size() - 4) != storedCrc) return fail();
    Reader r(std::string_view(bytes).substr(4, bytes.size() - 8));
    uint32_t version = 0, count = 0;
    if (!r.Get(version) || version != kIndexVersion || !r.Get(count)) return fail();
    // A record is at least a name length, a one-byte name, size, time and checksum: a count the bytes
    // cannot hold is damage, refused before anything is reserved for it.
    constexpr size_t kSmallestRecord =
        sizeof(uint16_t) + 1 + sizeof(Record::size) + sizeof(Record::mtimeNs) + sizeof(Record::crc);
    if (count > r.Remaining() / kSmallestRecord) return fail();
    index.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t nameLength = 0;
        std::string name;
        Record rec;
        if (!r.Get(nameLength) || !r.Text(nameLength, name) || !r.Get(rec.size) || !r.Get(rec.mtimeNs) ||
            !r.Get(rec.crc)) {
            return fail();
        }
        rec.crcKnown = true;
        if (IsBundleFileName(name)) index.emplace(std::move(name), rec);
    }
}

bool PackageCache::Open(std::string& error) {
    if (!EnsureDirectory(BundleFolder(), error) || !EnsureDirectory(ManifestFolder(), error)) return false;
    std::unordered_map<std::string, Record> index;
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
    std::vector<char> found(names.size(), 0);
    const int dirFd = ::dirfd(dir);
    auto statRange = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            struct stat st {};
            if (::fstatat(dirFd, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                continue;
            stats[i].size = static_cast<uint64_t>(st.st_size);
            stats[i].mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
            found[i] = 1;
        }
    };
    const size_t threads = names.size() < kParallelStatThreshold
                               ? 1
                               : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxStatThreads);
    auto chunk = [&](size_t t) { return t * names.size() / threads; };
    std::vector<std::thread> workers;
    size_t started = 1;  // chunk 0 runs on this thread
    try {
        for (size_t t = 1; t < threads; ++t, ++started)
            workers.emplace_back(statRange, chunk(t), chunk(t + 1));
    } catch (const std::system_error&) {
        // No more threads: the chunks nobody took run here.
    }
    statRange(chunk(0), chunk(1));
    for (size_t t = started; t < threads; ++t) statRange(chunk(t), chunk(t + 1));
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
    if (records_.size() != index.size()) dirty_ = true;  // files removed behind our back
    return true;
}

bool PackageCache::Contains(const std::string& fileName, uint64_t size, uint32_t crc) {
    auto it = records_.find(fileName);
    if (it == records_.end() || it->second.size != size) return false;
    Record& rec = it->second;
    if (!rec.crcKnown) {
        std::string error;
        uint32_t actual = 0;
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
    std::string out;
    out.reserve(records_.size() * 96 + 16);
    Put(out, kIndexMagic, 4);
    PutLE<uint32_t>(out, kIndexVersion);
    uint32_t count = 0;
    for (const auto& [name, rec] : records_) count += rec.crcKnown ? 1 : 0;
    PutLE<uint32_t>(out, count);
    for (const auto& [name, rec] : records_) {
        if (!rec.crcKnown) continue;
        PutLE<uint16_t>(out, static_cast<uint16_t>(name.size()));
        Put(out, name.data(), name.size());
        PutLE<uint64_t>(out, rec.size);
        PutLE<int64_t>(out, rec.mtimeNs);
        PutLE<uint32_t>(out, rec.crc);
    }
    PutLE<uint32_t>(out, Crc32(out.data(), out.size()));
    if (!WriteFileAtomically(IndexPath(), out, error)) return false;
    dirty_ = false;
    return true;
}

}  // namespace tessary
