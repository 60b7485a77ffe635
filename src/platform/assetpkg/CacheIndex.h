#pragma once
// The cache index file (cache_index.bin) of a package's cache folder: the size, modification time and
// CRC-32 of every bundle file already verified, so a warm start reads no unchanged bundle again.
//
//   "TSCI", u32 version (1), u32 count,
//   count x { u16 name length, name bytes, u64 size, i64 modification time (ns), u32 CRC-32 },
//   u32 CRC-32 of every byte before it                                 (integers little-endian)
//
// The file lives in the writable data folder, so it is read as outside input: any damage makes the
// whole index unusable (the files are then checked again), never a partial or wrong record.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessary {

struct CacheIndexRecord {
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    uint32_t crc = 0;
};

using CacheIndexRecords = std::unordered_map<std::string, CacheIndexRecord>;

// A plain "<name>.bundle" file name, not hidden: the only files the cache folder holds.
bool IsBundleFileName(std::string_view name);

// False when `bytes` are not a whole, undamaged index; `out` is then empty. Records whose name is not
// a bundle file name are skipped.
bool ParseCacheIndex(std::string_view bytes, CacheIndexRecords& out);

// Writes an index of exactly `count` records: Add each, then Finish.
class CacheIndexWriter {
public:
    explicit CacheIndexWriter(uint32_t count);
    // `name` must be a bundle file name (so shorter than 64 KiB).
    void Add(std::string_view name, const CacheIndexRecord& record);
    // The file's bytes, checksum included.
    std::string Finish();

private:
    std::string out_;
};

}  // namespace tessary
