// [assetpkg] the XOR stream over scrambled bundle files.
#include <gtest/gtest.h>

#include <numeric>

#include "PackFixture.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/Checksum.h"

namespace tessary {
namespace {

using testing::TempDir;

// A file whose plain byte k is k (mod 256), stored scrambled with `key`.
std::string WriteScrambled(const TempDir& dir, std::string_view key, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<uint8_t>(k) ^ static_cast<uint8_t>(key[k % 4]);
    const std::string path = dir / "file.bundle";
    testing::WriteBytes(path, bytes);
    return path;
}

TEST(BundleStreamTest, ReadsXorWithTheKeyByteOfEachFilePosition) {
    TempDir dir;
    // Stored bytes are all zero, so each delivered byte is the key byte that was applied.
    testing::WriteBytes(dir / "zeros.bundle", std::vector<uint8_t>(16, 0));
    BundleStream stream(dir / "zeros.bundle", "Abcd");
    ASSERT_TRUE(stream.IsOpen()) << stream.Error();

    uint8_t buffer[16] = {};
    // The first 8 bytes use key bytes 0, 1, 2, 3, 0, 1, 2, 3 ...
    ASSERT_EQ(stream.Read(buffer, 0, 8), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "AbcdAbcd");
    // ... and a following read of 3 bytes uses key bytes 0, 1, 2.
    ASSERT_EQ(stream.Read(buffer, 8, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 8), 3), "Abc");
    // The next read starts at file position 11: key byte 3 first; the end delivers what is left.
    ASSERT_EQ(stream.Read(buffer, 0, 10), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "dAbcd");
    EXPECT_EQ(stream.Read(buffer, 0, 4), 0);
    EXPECT_EQ(stream.Position(), 16u);
}

TEST(BundleStreamTest, DescramblesAtAnyPositionAndLength) {
    TempDir dir;
    const std::string path = WriteScrambled(dir, "QwEr", 4099);
    BundleStream stream(path, "QwEr");
    ASSERT_TRUE(stream.IsOpen());
    // Unaligned starts and lengths crossing the 8-byte fast path.
    for (uint64_t start : {0u, 1u, 3u, 7u, 8u, 13u, 4000u}) {
        for (size_t count : {1u, 2u, 9u, 17u, 99u}) {
            std::vector<uint8_t> out(count);
            ASSERT_TRUE(stream.ReadAt(start, out.data(), count));
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(out[i], static_cast<uint8_t>(start + i)) << "start " << start << " i " << i;
            }
        }
    }
    std::vector<uint8_t> out(10);
    EXPECT_FALSE(stream.ReadAt(4095, out.data(), 10)) << "a read past the end is refused";
}

TEST(BundleStreamTest, PreloadChecksTheStoredBytesAndServesReadsUntilReleased) {
    TempDir dir;
    // Several read pieces, the last one short and not a multiple of the key length.
    const size_t size = (600u << 10) + 3;
    const std::string path = WriteScrambled(dir, "QwEr", size);
    std::vector<uint8_t> stored(size);
    for (size_t k = 0; k < size; ++k) stored[k] = static_cast<uint8_t>(k) ^ static_cast<uint8_t>("QwEr"[k % 4]);
    BundleStream stream(path, "QwEr");
    ASSERT_TRUE(stream.IsOpen());
    uint32_t crc = 0;
    ASSERT_TRUE(stream.PreloadWithCrc(crc)) << stream.Error();
    EXPECT_EQ(crc, Crc32(stored.data(), stored.size()));

    // The file changes on disk: reads keep serving the checked bytes until the cache is released.
    testing::WriteBytes(path, std::vector<uint8_t>(size, 0));
    std::vector<uint8_t> out(9);
    for (uint64_t start : {uint64_t{0}, uint64_t{262141}, uint64_t{size - 9}}) {
        ASSERT_TRUE(stream.ReadAt(start, out.data(), out.size()));
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], static_cast<uint8_t>(start + i)) << start + i;
    }
    EXPECT_FALSE(stream.ReadAt(size - 8, out.data(), out.size())) << "a read past the end is refused";
    stream.ReleaseCache();
    ASSERT_TRUE(stream.ReadAt(4, out.data(), 4));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "QwEr") << "read from the file again";
}

TEST(BundleStreamTest, ScramblingTwiceGivesThePlainBytes) {
    BundleKeyBytes key;
    ASSERT_TRUE(ParseBundleKey("Zyxw", key));
    std::vector<uint8_t> data(1000);
    std::iota(data.begin(), data.end(), 0);
    const auto plain = data;
    XorScramble(data.data() + 5, 990, 5, key);
    EXPECT_NE(data, plain);
    XorScramble(data.data() + 5, 990, 5, key);
    EXPECT_EQ(data, plain);
}

TEST(BundleStreamTest, RefusesKeysThatAreNotFourAsciiLetters) {
    TempDir dir;
    testing::WriteFile(dir / "f.bundle", "abcd");
    for (std::string key : {"", "abc", "abcde", "ab1d", "ab d", "\xC3\xA9\xC3\xA9"}) {
        BundleStream stream(dir / "f.bundle", key);
        EXPECT_FALSE(stream.IsOpen()) << key;
        EXPECT_NE(stream.Error().find("4 ASCII letters"), std::string::npos);
    }
    BundleStream missing(dir / "missing.bundle", "abcd");
    EXPECT_FALSE(missing.IsOpen());
}

}  // namespace
}  // namespace tessary
