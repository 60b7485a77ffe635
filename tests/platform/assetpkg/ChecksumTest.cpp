// [assetpkg] CRC-32 must stay the reflected IEEE CRC of zlib: manifests, caches and downloads
// compare against values zlib computed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "platform/assetpkg/Checksum.h"

namespace tessary {
namespace {

TEST(ChecksumTest, Crc32MatchesZlibForAnyLengthAlignmentAndChaining) {
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(nullptr, 0, 0x1234u), 0x1234u) << "no bytes leave the running value";
    std::vector<unsigned char> bytes((1u << 16) + 77);
    std::mt19937 random(3);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    for (size_t start : {0u, 1u, 3u, 13u}) {
        for (size_t size : {1u, 15u, 16u, 63u, 64u, 255u, 4096u, 65536u}) {
            const unsigned char* p = bytes.data() + start;
            const auto expected = static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(size)));
            ASSERT_EQ(Crc32(p, size), expected) << start << "+" << size;
            // Pieces chained through the running value give the CRC of the whole.
            const size_t cut = size / 3;
            ASSERT_EQ(Crc32(p + cut, size - cut, Crc32(p, cut)), expected) << start << "+" << size;
        }
    }
}

}  // namespace
}  // namespace tessary
