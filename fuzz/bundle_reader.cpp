// Fuzzes the bundle container reader: header, table of contents and payload reads.
// Each input is read as it is and once more with its two checksums recomputed, so
// that mutations reach the table parsing behind the checksum checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/assetpkg/BundleReader.h"
#include "platform/assetpkg/BundleSource.h"
#include "platform/assetpkg/Checksum.h"

namespace {

void ReadAll(const uint8_t* data, size_t size) {
    tessary::MemoryBundleSource source({data, size});
    std::string error;
    auto reader = tessary::BundleReader::Open(source, error);
    if (!reader) return;
    std::vector<uint8_t> out;
    for (const auto& entry : reader->Entries()) {
        reader->ReadEntry(entry, out, true, error);
        if (reader->Find(entry.address) != &entry) __builtin_trap();
    }
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAll(data, size);
    if (size < 32) return 0;
    std::vector<uint8_t> sealed(data, data + size);
    uint32_t tocSize = 0;
    std::memcpy(&tocSize, sealed.data() + 12, 4);
    const size_t toc = tocSize < size - 32 ? tocSize : size - 32;
    Put32(sealed.data() + 24, tessary::Crc32(sealed.data() + 32, toc));
    Put32(sealed.data() + 28, tessary::Crc32(sealed.data(), 28));
    ReadAll(sealed.data(), sealed.size());
    return 0;
}
