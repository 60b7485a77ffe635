#pragma once
// CRC-32 (zlib) and, optionally, SHA-256 (OpenSSL EVP) of a byte stream fed in pieces.
#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace tessary::webdetail {

class StreamChecksum {
public:
    explicit StreamChecksum(bool withSha256);
    ~StreamChecksum();
    StreamChecksum(const StreamChecksum&) = delete;
    StreamChecksum& operator=(const StreamChecksum&) = delete;

    void Reset();
    void Update(const void* data, size_t size);
    uint32_t Crc32() const { return crc_; }
    // Lowercase hex of the digest of everything fed so far; empty when SHA-256 is off.
    std::string Sha256Hex() const;

private:
    uint32_t crc_ = 0;
    evp_md_ctx_st* sha_ = nullptr;
};

// zlib's CRC-32 (same start value 0 and chaining) by carry-less multiply folding (ISA-L): the
// checksum of every downloaded byte, and of the part file read back before it is renamed.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

std::string ToLowerAscii(std::string text);

}  // namespace tessary::webdetail
