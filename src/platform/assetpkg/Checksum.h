#pragma once
// Content checksums used by bundles, manifests and the cache: CRC-32 (the reflected IEEE CRC of
// zlib and gzip, the same as the downloader checks) and SHA-256 (OpenSSL EVP).
// Text forms are lowercase hexadecimal: 8 digits for a CRC-32, 64 for SHA-256.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessary {

uint32_t Crc32(const void* data, size_t size, uint32_t previous = 0);
std::string Crc32Text(uint32_t crc);
// Parses exactly 8 hexadecimal digits (either case).
std::optional<uint32_t> ParseCrc32Text(std::string_view text);

std::string Sha256Hex(const void* data, size_t size);
// True for 64 lowercase hexadecimal digits.
bool IsSha256Hex(std::string_view text);

// Incremental SHA-256 for data that arrives in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const void* data, size_t size);
    std::string FinishHex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Checksums of a whole file, read in blocks; false (with `error`) when it cannot be read.
bool FileCrc32(const std::string& path, uint32_t& crc, std::string& error);
bool FileChecksums(const std::string& path, uint64_t& size, uint32_t& crc, std::string& sha256,
                   std::string& error);

}  // namespace tessary
