#include "platform/web/detail/StreamChecksum.h"

#include <openssl/evp.h>
#include <zlib.h>

namespace tessary::webdetail {

StreamChecksum::StreamChecksum(bool withSha256) {
    if (withSha256) sha_ = EVP_MD_CTX_new();
    Reset();
}

StreamChecksum::~StreamChecksum() { EVP_MD_CTX_free(sha_); }

void StreamChecksum::Reset() {
    crc_ = static_cast<uint32_t>(crc32_z(0L, Z_NULL, 0));
    if (sha_) EVP_DigestInit_ex(sha_, EVP_sha256(), nullptr);
}

void StreamChecksum::Update(const void* data, size_t size) {
    crc_ = static_cast<uint32_t>(crc32_z(crc_, static_cast<const Bytef*>(data), size));
    if (sha_) EVP_DigestUpdate(sha_, data, size);
}

std::string StreamChecksum::Sha256Hex() const {
    if (!sha_) return {};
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
