#pragma once
// The package's folder in the writable data folder, and what it knows about
// the bundle files in it.
//
//   <writable>/ContentCache/<package>/
//       bundles/<file name>            downloaded bundles (the downloader renames complete files here)
//       manifests/<package>_<v>.manifest
//       <package>.version              pointer to the persisted (active) version; replaced atomically
//       cache_index.bin                file name, size, mtime, CRC-32 of every verified bundle
//
// Opening the cache lists the bundle folder and compares each file's size and
// modification time with the index; unchanged files keep their indexed CRC-32
// and are not read again. The CRC of a new or changed file is computed the
// first time someone asks for that file, then indexed.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assetpkg/CacheIndex.h"

namespace tessary {

class PackageCache {
public:
    static constexpr const char* kFolderName = "ContentCache";

    // `root` is the package's folder (<writable>/ContentCache/<package>).
    explicit PackageCache(std::string root);

    const std::string& Root() const { return root_; }
    std::string BundleFolder() const;
    std::string ManifestFolder() const;
    std::string BundlePath(const std::string& fileName) const;
    std::string ManifestPath(const std::string& fileName) const;
    std::string VersionPointerPath(const std::string& packageName) const;
    std::string IndexPath() const;

    // Creates the folders, reads the index and lists the bundle folder.
    bool Open(std::string& error);
    // Whether the cache holds `fileName` with this size and CRC-32.
    bool Contains(const std::string& fileName, uint64_t size, uint32_t crc);
    // Records a complete file the downloader has verified (size and checksums).
    void RecordVerified(const std::string& fileName, uint32_t crc);
    // Forgets a file (after deleting it).
    void Forget(const std::string& fileName);
    std::vector<std::string> FileNames() const;
    size_t FileCount() const { return records_.size(); }
    // Writes the index when it changed since it was read or last written.
    bool SaveIndex(std::string& error);

private:
    struct Record {
        uint64_t size = 0;
        int64_t mtimeNs = 0;
        uint32_t crc = 0;
        bool crcKnown = false;
    };
    void LoadIndex(CacheIndexRecords& index) const;

    std::string root_;
    std::unordered_map<std::string, Record> records_;
    bool dirty_ = false;
};

}  // namespace tessary
