#include "platform/assetpkg/ImageChecks.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tessary {

namespace {

constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kSos = 0xDA;

// Which Huffman tables (DC, AC; numbers 0..3) the file has defined so far.
using DefinedTables = bool[2][4];

// Markers that stand alone, without a length: TEM, RST0..7, SOI.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// Walks the tables of the DHT segment whose length field is at `at` the way the decoder reads them:
// table after table while the declared length lasts, a byte past the end of the file reading as 0.
bool CheckDht(std::span<const uint8_t> bytes, size_t at, DefinedTables& defined, std::string& error) {
    auto byte = [&](size_t i) -> uint8_t { return i < bytes.size() ? bytes[i] : 0; };
    long remaining = ((static_cast<long>(byte(at)) << 8) | byte(at + 1)) - 2;
    size_t p = at + 2;
    while (remaining > 0) {
        const uint8_t classAndNumber = byte(p);
        if ((classAndNumber >> 4) > 1 || (classAndNumber & 15) > 3) {
            error = "JPEG Huffman table has an invalid class or number";
            return false;
        }
        defined[classAndNumber >> 4][classAndNumber & 15] = true;
        long codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += byte(p + i);
        if (codes > 256) {
            error = "JPEG Huffman table has more than 256 codes";
            return false;
        }
        p += 17 + static_cast<size_t>(codes);
        remaining -= 17 + codes;
        if (p > bytes.size()) return true;  // the file ends inside the table: the decoder reports it
    }
    return true;
}

// The decoder decodes a scan with the tables its components name without checking that the file
// defined them (it then reads uninitialised memory as a table): a scan naming an undefined table is
// refused. A scan that starts at coefficient 0 uses the DC tables, one that reaches past it the AC ones.
bool CheckSos(std::span<const uint8_t> bytes, size_t at, const DefinedTables& defined, std::string& error) {
    if (bytes.size() - at < 3) return true;
    const size_t components = bytes[at + 2];
    const size_t end = at + 3 + 2 * components;
    if (end + 3 > bytes.size()) return true;  // cut short: the decoder reports it
    const uint8_t first = bytes[end];
    const uint8_t last = bytes[end + 1];
    for (size_t i = 0; i < components; ++i) {
        const uint8_t tables = bytes[at + 3 + 2 * i + 1];
        const uint8_t dc = tables >> 4, ac = tables & 15;
        if ((first == 0 && dc <= 3 && !defined[0][dc]) || (last > 0 && ac <= 3 && !defined[1][ac])) {
            error = "a JPEG scan uses a Huffman table the file does not define";
            return false;
        }
    }
    return true;
}

// The offset after the SOI marker, or 0 when the file does not start with one. Like the decoder, fill
// bytes (0xFF) before the marker code are skipped.
size_t AfterSoi(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes[0] != 0xFF) return 0;
    size_t at = 1;
    while (at < bytes.size() && bytes[at] == 0xFF) ++at;
    return at < bytes.size() && bytes[at] == kSoi ? at + 1 : 0;
}

}  // namespace

bool CheckJpegHuffmanTables(std::span<const uint8_t> bytes, std::string& error) {
    size_t at = AfterSoi(bytes);
    if (at == 0) return true;
    DefinedTables defined = {};
    // Like the decoder, bytes where a marker belongs are skipped one by one (padding, entropy-coded
    // data), so every DHT segment it could read is seen here.
    while (at < bytes.size()) {
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        size_t next = at + 1;
        while (next < bytes.size() && bytes[next] == 0xFF) ++next;  // fill bytes
        if (next >= bytes.size()) return true;
        const uint8_t marker = bytes[next];
        at = next + 1;
        if (marker == kEoi) return true;
        if (marker == 0x00 || StandsAlone(marker)) continue;  // a stuffed data byte, a restart marker
        if (marker == kDht && !CheckDht(bytes, at, defined, error)) return false;
        if (marker == kSos && !CheckSos(bytes, at, defined, error)) return false;
        if (bytes.size() - at < 2) return true;
        const size_t length = (static_cast<size_t>(bytes[at]) << 8) | bytes[at + 1];
        at += length < 2 ? 2 : length;
    }
    return true;
}

bool PreparePngChunks(std::string& bytes, std::string& error) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return true;
    auto u32 = [&](size_t i) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 2])) << 8) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 3]));
    };
    size_t at = 8;
    while (bytes.size() - at >= 8) {  // a chunk's length and type (its checksum may be cut off)
        const uint32_t length = u32(at);
        const std::string_view type(bytes.data() + at + 4, 4);
        if (type == "IEND") return true;
        if (type == "IDAT" && length == 0) {
            bytes.erase(at, std::min<size_t>(12, bytes.size() - at));
            continue;
        }
        if (length > bytes.size() - at - 8) {
            error = "a PNG chunk is longer than the rest of the file";
            return false;
        }
        if (bytes.size() - at - 8 - length < 4) return true;  // checksum cut off: the decoder reports it
        at += 12 + length;
    }
    return true;
}

}  // namespace tessary
