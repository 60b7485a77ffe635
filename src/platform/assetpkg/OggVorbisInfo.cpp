/*
 * Reads the facts of a Vorbis clip from the two ends of its bytes: the first page gives channels
 * and rate, and a backward search finds the last page, whose granule is the sample count. Both go
 * through ReadPage, which checks bounds and checksum before it fills a Page, so the code after it
 * can use the offsets as they are. The result is written only once both pages have passed.
 */
#include "platform/assetpkg/OggVorbisInfo.h"

#include <array>
#include <cstring>

namespace tessary {

namespace {

constexpr size_t kPageHeaderSize = 27;
// 27 + 255 + 65025 = 65307 bytes: the one-byte segment count allows 255 table entries, and each
// entry allows 255 body bytes.
constexpr size_t kMaxPageSize = kPageHeaderSize + 255 + 255 * 255;

// Entry i is the remainder of byte i after its eight bits are shifted out, so a whole byte can be
// taken per step; entry 1, for example, is 0x04c11db7.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// Takes the running value, so a page can be summed in pieces with the same result as one pass.
uint32_t OggCrcUpdate(uint32_t crc, std::span<const uint8_t> bytes) {
    const auto& table = CrcTable();
    for (uint8_t b : bytes) crc = (crc << 8) ^ table[((crc >> 24) & 0xff) ^ b];
    return crc;
}

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Page {
    size_t start = 0;
    size_t bodyStart = 0;
    size_t end = 0;
    uint64_t granule = 0;
    uint32_t serial = 0;
    uint8_t flags = 0;
};

// Reads the page that starts at `at`; false when it is not a whole, valid page.
bool ReadPage(std::span<const uint8_t> bytes, size_t at, Page& page) {
    // The first test keeps the unsigned subtraction from wrapping.
    if (at > bytes.size() || bytes.size() - at < kPageHeaderSize) return false;
    const uint8_t* p = bytes.data() + at;
    if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return false;
    const size_t segments = p[26];
    if (bytes.size() - at < kPageHeaderSize + segments) return false;
    // The body is as long as the sum of the segment table: entries 255 and 45 make 300 bytes.
    size_t bodySize = 0;
    for (size_t i = 0; i < segments; ++i) bodySize += p[kPageHeaderSize + i];
    const size_t pageSize = kPageHeaderSize + segments + bodySize;
    if (bytes.size() - at < pageSize) return false;
    // The checksum covers the page with its checksum field taken as zeros.
    static constexpr uint8_t kZeros[4] = {0, 0, 0, 0};
    uint32_t crc = OggCrcUpdate(0, {p, 22});
    crc = OggCrcUpdate(crc, kZeros);
    crc = OggCrcUpdate(crc, {p + 26, pageSize - 26});
    if (crc != U32(p + 22)) return false;
    page.start = at;
    page.bodyStart = at + kPageHeaderSize + segments;
    page.end = at + pageSize;
    page.granule = static_cast<uint64_t>(U32(p + 6)) | (static_cast<uint64_t>(U32(p + 10)) << 32);
    page.serial = U32(p + 14);
    page.flags = p[5];
    return true;
}

}  // namespace

uint32_t OggPageChecksum(std::span<const uint8_t> page) { return OggCrcUpdate(0, page); }

bool ReadOggVorbisInfo(std::span<const uint8_t> bytes, OggVorbisInfo& info, std::string& error) {
    Page first;
    if (!ReadPage(bytes, 0, first)) {
        error = "not an Ogg file (no valid first page)";
        return false;
    }
    if ((first.flags & 0x02) == 0) {
        error = "Ogg stream does not start with a beginning-of-stream page";
        return false;
    }
    // The identification header is the first packet, alone on the first page.
    const uint8_t* id = bytes.data() + first.bodyStart;
    const size_t idSize = first.end - first.bodyStart;
    // Thirty bytes are needed because the last one read below is id[29].
    if (idSize < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) {
        error = "Ogg stream is not Vorbis audio (no identification header)";
        return false;
    }
    const uint32_t version = U32(id + 7);
    const int channels = id[11];
    const uint32_t rate = U32(id + 12);
    if (version != 0 || channels == 0 || rate == 0 || rate > 1000000 || (id[29] & 1) == 0) {
        error = "Vorbis identification header is invalid";
        return false;
    }

    // The last page ends at the end of the file; it is at most one page size back.
    const size_t lowest = bytes.size() > kMaxPageSize ? bytes.size() - kMaxPageSize : 0;
    bool found = false;
    Page last;
    // The decrement runs before the body, so the first position tried is size - 27, the last place
    // a header fits, and the final one is `lowest`.
    for (size_t at = bytes.size() >= kPageHeaderSize ? bytes.size() - kPageHeaderSize + 1 : 0;
         at-- > lowest;) {
        if (bytes[at] != 'O' || std::memcmp(bytes.data() + at, "OggS", 4) != 0) continue;
        Page candidate;
        // Audio data can contain "OggS" by chance, so a match counts only as a whole page of the
        // same stream that ends the file.
        if (ReadPage(bytes, at, candidate) && candidate.end == bytes.size() &&
            candidate.serial == first.serial) {
            last = candidate;
            found = true;
            break;
        }
    }
    if (!found) {
        error = "Ogg stream is truncated (no valid last page)";
        return false;
    }
    // All bits set is Ogg's mark for a page on which no packet ends.
    if (last.granule == UINT64_MAX) {
        error = "Ogg stream's last page has no granule position";
        return false;
    }
    info.channels = channels;
    info.sampleRate = static_cast<int>(rate);
    info.samples = last.granule;
    return true;
}

}  // namespace tessary
