/*
 * Feeds each piece of a stream to a running CRC-32 and, when asked for, to a SHA-256 context. A
 * null context means SHA-256 is off, and the methods test for that.
 */
#include "platform/web/detail/StreamChecksum.h"

#include <isa-l/crc.h>
#include <openssl/evp.h>

namespace tessary::webdetail {

StreamChecksum::StreamChecksum(bool withSha256) {
    if (withSha256) sha_ = EVP_MD_CTX_new();
    Reset();
}

StreamChecksum::~StreamChecksum() { EVP_MD_CTX_free(sha_); }

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), static_cast<uint64_t>(size));
}

void StreamChecksum::Reset() {
    crc_ = 0;
    // Initialising a used context again drops its earlier input, so one object can serve several
    // streams in turn.
    if (sha_) EVP_DigestInit_ex(sha_, EVP_sha256(), nullptr);
}

void StreamChecksum::Update(const void* data, size_t size) {
    crc_ = Crc32Update(crc_, data, size);
    if (sha_) EVP_DigestUpdate(sha_, data, size);
}

std::string StreamChecksum::Sha256Hex() const {
    if (!sha_) return {};
    // Finalising ends a context, so it is done on a copy; the stream can still be fed and asked
    // again afterwards.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX_copy_ex(copy, sha_);
    EVP_DigestFinal_ex(copy, digest, &length);
    EVP_MD_CTX_free(copy);
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xaf becomes "af".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

std::string ToLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace tessary::webdetail
