// Fuzzes the Ogg Vorbis reader of audio assets (channels and rate from the identification header,
// the length from the last page). Each input is read as it is and once more with the checksum of its
// first page and of a page ending the input recomputed, so that mutations reach the header checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/assetpkg/OggVorbisInfo.h"

namespace {

void Read(std::span<const uint8_t> bytes) {
    tessary::OggVorbisInfo info;
    std::string error;
    if (!tessary::ReadOggVorbisInfo(bytes, info, error)) {
        if (error.empty()) __builtin_trap();
        return;
    }
    if (info.channels < 1 || info.channels > 255 || info.sampleRate < 1 || info.sampleRate > 1000000 ||
        info.samples == UINT64_MAX) {
        __builtin_trap();
    }
}

// Recomputes the checksum of the page at `at` (when a whole page header is there).
void Seal(std::vector<uint8_t>& bytes, size_t at) {
    if (bytes.size() - at < 27) return;
    const size_t segments = bytes[at + 26];
    if (bytes.size() - at < 27 + segments) return;
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += bytes[at + 27 + i];
    if (bytes.size() - at < length) return;
    std::memset(bytes.data() + at + 22, 0, 4);
    const uint32_t crc = tessary::OggPageChecksum({bytes.data() + at, length});
    for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Read({data, size});
    std::vector<uint8_t> sealed(data, data + size);
    Seal(sealed, 0);
    // The last "OggS" of the input starts the page the reader takes for the last one.
    for (size_t at = size >= 4 ? size - 4 + 1 : 0; at-- > 0;) {
        if (std::memcmp(sealed.data() + at, "OggS", 4) == 0) {
            if (at != 0) Seal(sealed, at);
            break;
        }
    }
    Read(sealed);
    return 0;
}
