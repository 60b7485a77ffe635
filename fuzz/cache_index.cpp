// Fuzzes the cache index (cache_index.bin) of a package's cache folder. Each input is read as it is
// and once more with its trailing checksum recomputed, so that mutations reach the records behind the
// checksum check. What is read must be written back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/assetpkg/CacheIndex.h"
#include "platform/assetpkg/Checksum.h"

namespace {

void ReadAndRewrite(std::string_view bytes) {
    using namespace tessary;
    CacheIndexRecords records;
    if (!ParseCacheIndex(bytes, records)) {
        if (!records.empty()) __builtin_trap();  // damage yields no partial index
        return;
    }
    CacheIndexWriter writer(static_cast<uint32_t>(records.size()));
    for (const auto& [name, record] : records) {
        if (!IsBundleFileName(name)) __builtin_trap();
        writer.Add(name, record);
    }
    CacheIndexRecords again;
    if (!ParseCacheIndex(writer.Finish(), again) || again.size() != records.size()) __builtin_trap();
    for (const auto& [name, record] : records) {
        const auto it = again.find(name);
        if (it == again.end() || it->second.size != record.size || it->second.mtimeNs != record.mtimeNs ||
            it->second.crc != record.crc) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadAndRewrite(bytes);
    if (size < 4) return 0;
    std::string sealed(bytes);
    const uint32_t crc = tessary::Crc32(sealed.data(), sealed.size() - 4);
    for (int i = 0; i < 4; ++i) sealed[sealed.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
    ReadAndRewrite(sealed);
    return 0;
}
