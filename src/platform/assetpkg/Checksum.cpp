/*
 * Computes CRC-32 and SHA-256 over memory or whole files and converts checksums to and from
 * hexadecimal text. The file functions share one block reader, which passes each block to a
 * callback that carries the running checksum forward, so memory use does not grow with the file.
 * They set their outputs only after the whole file has been read.
 */
#include "platform/assetpkg/Checksum.h"

#include <isa-l/crc.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tessary {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string ToHex(const unsigned char* bytes, size_t n) {
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        // The high four bits come first, so the byte 0x3f becomes "3f".
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a file block by block, handing each block to `consume`.
template <class Consume>
bool ForEachBlock(const std::string& path, std::string& error, Consume consume) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<unsigned char> block(1 << 16);
    bool ok = true;
    for (;;) {
        size_t n = std::fread(block.data(), 1, block.size(), file);
        if (n > 0) consume(block.data(), n);
        // A short read means either the end or an error, and only ferror tells them apart. Blocks
        // before an error have already been consumed, so a caller must drop its running value on
        // false. A file of exactly 64 KiB takes a second, empty read to finish.
        if (n < block.size()) {
            if (std::ferror(file)) {
                error = "cannot read " + path;
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace

// For data in pieces, pass 0 with the first piece and the previous result with each later one; the
// final value equals the CRC of the joined bytes.
uint32_t Crc32(const void* data, size_t size, uint32_t previous) {
    // The reflected IEEE CRC-32 of zlib and gzip (same start value and chaining), computed by
    // carry-less multiply folding: about ten times zlib's table-driven speed, which matters for the
    // whole-file check of a bundle on its first open.
    return crc32_gzip_refl(previous, static_cast<const unsigned char*>(data), static_cast<uint64_t>(size));
}

std::string Crc32Text(uint32_t crc) {
    // Most significant byte first, with leading zeros kept: 0xabcd gives "0000abcd", which
    // ParseCrc32Text turns back into the same number.
    const unsigned char bytes[4] = {static_cast<unsigned char>(crc >> 24),
                                    static_cast<unsigned char>(crc >> 16),
                                    static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    return ToHex(bytes, 4);
}

std::optional<uint32_t> ParseCrc32Text(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int v = HexValue(c);
        if (v < 0) return std::nullopt;
        // Eight digits of four bits fill the 32 bits exactly, so the shift never loses a digit.
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return value;
}

struct Sha256::State {
    EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
}

// Defined here because the unique_ptr can only delete State where the type is complete.
Sha256::~Sha256() { EVP_MD_CTX_free(state_->ctx); }

void Sha256::Update(const void* data, size_t size) { EVP_DigestUpdate(state_->ctx, data, size); }

std::string Sha256::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->ctx, digest, &length);
    // A finished context takes no more data until it is initialised again; this lets the same
    // object hash another message.
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
    return ToHex(digest, length);
}

std::string Sha256Hex(const void* data, size_t size) {
    Sha256 sha;
    sha.Update(data, size);
    return sha.FinishHex();
}

bool IsSha256Hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        // Uppercase is refused, unlike in ParseCrc32Text. FinishHex writes lowercase, so an
        // accepted text can be compared with its result as a plain string.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool FileCrc32(const std::string& path, uint32_t& crc, std::string& error) {
    uint32_t value = 0;
    if (!ForEachBlock(path, error, [&](const unsigned char* p, size_t n) { value = Crc32(p, n, value); })) {
        return false;
    }
    crc = value;
    return true;
}

bool FileChecksums(const std::string& path, uint64_t& size, uint32_t& crc, std::string& sha256,
                   std::string& error) {
    uint64_t total = 0;
    uint32_t value = 0;
    Sha256 sha;
    // Size and both checksums come from a single pass, so they describe the same bytes read.
    if (!ForEachBlock(path, error, [&](const unsigned char* p, size_t n) {
            total += n;
            value = Crc32(p, n, value);
            sha.Update(p, n);
        })) {
        return false;
    }
    size = total;
    crc = value;
    sha256 = sha.FinishHex();
    return true;
}

}  // namespace tessary
