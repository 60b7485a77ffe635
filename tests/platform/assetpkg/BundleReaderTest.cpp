// [assetpkg] the bundle container: writer, reader and its refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "PackFixture.h"
#include "platform/assetpkg/BundleFormat.h"
#include "platform/assetpkg/BundleReader.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/BundleWriter.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileOffsetDecryption.h"
#include "platform/assetpkg/FileStreamDecryption.h"

namespace tessary {
namespace {

// The span only points into the string, so it must not outlive it. A temporary string, as in
// SampleBundle, lasts just until the end of the Add call.
std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Adds the entries out of address order so that the tests can see the sorting. The second payload
// gives its length, 3, because it starts with a zero byte, and the third is empty. The tests rely
// on these exact contents: three entries, with the bytes of "second" last in the file.
std::vector<uint8_t> SampleBundle() {
    BundleWriter writer;
    std::string error;
    EXPECT_TRUE(writer.Add("Assets/b/Second.txt", "text", Bytes("second"), error));
    EXPECT_TRUE(writer.Add("Assets/a/First.bytes", "bytes", Bytes(std::string("\0\1\2", 3)), error));
    EXPECT_TRUE(writer.Add("Assets/c/Empty.txt", "text", {}, error));
    return writer.Finish();
}

// Stores the value low byte first: 4 becomes 04 00 00 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Recomputes both checksums after a test edited the header or the table.
void Reseal(std::vector<uint8_t>& b) {
    uint32_t toc = 0;
    std::memcpy(&toc, b.data() + 12, 4);
    // The table checksum goes in first, because it sits at bytes 24 to 27 and the header checksum
    // covers bytes 0 to 27. In the other order the header would no longer match. The min keeps the
    // read inside the buffer when the stored table length is too large.
    Put32(b, 24, Crc32(b.data() + 32, std::min<size_t>(toc, b.size() - 32)));
    Put32(b, 28, Crc32(b.data(), 28));
}

TEST(BundleReaderTest, RoundTripsEntriesSortedByAddress) {
    auto bytes = SampleBundle();
    MemoryBundleSource source(bytes);
    std::string error;
    auto reader = BundleReader::Open(source, error);
    ASSERT_TRUE(reader) << error;
    ASSERT_EQ(reader->Entries().size(), 3u);
    // Added second but listed first, since entries are ordered by address.
    EXPECT_EQ(reader->Entries()[0].address, "Assets/a/First.bytes");
    const BundleEntry* second = reader->Find("Assets/b/Second.txt");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->type, "text");
    std::vector<uint8_t> out;
    ASSERT_TRUE(reader->ReadEntry(*second, out, true, error)) << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), "second");
    // out still holds "second" from the read before, so an empty entry must clear it.
    ASSERT_TRUE(reader->ReadEntry(*reader->Find("Assets/c/Empty.txt"), out, true, error));
    EXPECT_TRUE(out.empty());
    // Only the full address matches; leaving out the extension finds nothing.
    EXPECT_EQ(reader->Find("Assets/b/Second"), nullptr);
    EXPECT_EQ(SampleBundle(), bytes) << "the same entries give the same bytes";
}

TEST(BundleReaderTest, RefusesDamagedBundlesWithAClearError) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* expected;
    };
    // Rows without Reseal must be stopped by a size, magic or checksum test. "bad magic" is
    // reported although the header checksum is wrong too, so the magic is looked at first. Rows
    // with Reseal carry correct checksums, which lets the edit reach the later check it is meant
    // for.
    const std::vector<Case> cases = {
        {"truncated", [](auto& b) { b.pop_back(); }, "truncated"},
        {"header only", [](auto& b) { b.resize(20); }, "truncated"},
        {"trailing byte", [](auto& b) { b.push_back(0); }, "oversized"},
        {"bad magic", [](auto& b) { b[0] = 'X'; }, "bad magic"},
        {"header bit flip", [](auto& b) { b[8] ^= 1; }, "header is damaged"},
        {"table bit flip", [](auto& b) { b[40] ^= 1; }, "table of contents is damaged"},
        {"future version",
         [](auto& b) {
             b[4] = 9;
             Reseal(b);
         },
         "unsupported bundle format version"},
        {"entry count too high",
         [](auto& b) {
             // The table holds three records, so reading a fourth runs off its end.
             Put32(b, 8, 4);
             Reseal(b);
         },
         "ends in the middle"},
        {"address with ..",
         [](auto& b) {
             // "Assets/a/First.bytes" -> "Assets/../irst.bytes" (same length)
             std::memcpy(b.data() + 32 + 2 + 7, "../i", 4);
             Reseal(b);
         },
         "invalid address"},
        {"payload offset outside",
         [](auto& b) {
             // The first record's offset field follows its address and type texts.
             const size_t at = 32 + 2 + std::strlen("Assets/a/First.bytes") + 1 + std::strlen("bytes");
             // The position works out as 32 + 2 + 20 + 1 + 5 = 60. The value becomes 64, while the
             // payloads take only 3 + 6 + 0 = 9 bytes.
             b[at] = 0x40;
             Reseal(b);
         },
         "points outside"},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy, so edits do not add up.
        auto bytes = SampleBundle();
        c.damage(bytes);
        MemoryBundleSource source(bytes);
        std::string error;
        EXPECT_EQ(BundleReader::Open(source, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST(BundleReaderTest, PayloadChecksumIsVerifiedOnRequest) {
    auto bytes = SampleBundle();
    bytes.back() ^= 0xff;  // the last payload byte (of "second")
    MemoryBundleSource source(bytes);
    std::string error;
    auto reader = BundleReader::Open(source, error);
    // Open succeeds because it checks the header and the table but not the payloads; the damage
    // shows only when ReadEntry is asked to verify.
    ASSERT_TRUE(reader) << error;
    std::vector<uint8_t> out;
    EXPECT_FALSE(reader->ReadEntry(*reader->Find("Assets/b/Second.txt"), out, true, error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
}

TEST(BundleReaderTest, WriterRefusesUnsafeAndDuplicateAddresses) {
    BundleWriter writer;
    std::string error;
    // In order: a parent step, a leading slash, a root other than Assets, an empty path part and a
    // backslash.
    for (const char* address :
         {"Assets/../x.txt", "/Assets/x.txt", "Other/x.txt", "Assets//x.txt", "Assets/a\\b"}) {
        EXPECT_FALSE(writer.Add(address, "text", {}, error)) << address;
    }
    EXPECT_FALSE(writer.Add("Assets/x.txt", "Bad Type", {}, error));
    // The refused call above used the same address, so this also shows that a failed Add does not
    // reserve it. The repeat below is then a true duplicate.
    EXPECT_TRUE(writer.Add("Assets/x.txt", "text", {}, error));
    EXPECT_FALSE(writer.Add("Assets/x.txt", "text", {}, error));
}

TEST(BundleReaderTest, DecryptionServicesOpenScrambledAndOffsetFiles) {
    testing::TempDir dir;
    const auto plain = SampleBundle();

    auto scrambled = plain;
    BundleKeyBytes key;
    ASSERT_TRUE(ParseBundleKey(testing::kTestKey, key));
    XorScramble(scrambled.data(), scrambled.size(), 0, key);
    testing::WriteBytes(dir / "s.bundle", scrambled);
    // KEY is static and shared by the whole process, so it has to be set before the load and put
    // back after the wrong-key part below.
    BundleStream::KEY = testing::kTestKey;
    FileStreamDecryption streamDecryption;
    // The checksum is taken over the stored, scrambled bytes, not over the plain bundle.
    DecryptFileInfo info{"s", dir / "s.bundle", Crc32(scrambled.data(), scrambled.size()), true};
    DecryptResult result = streamDecryption.LoadAssetBundle(info);
    ASSERT_TRUE(result.Result) << result.Error;
    EXPECT_NE(result.Result->Find("Assets/b/Second.txt"), nullptr);

    // Flipping one bit of the expected value is enough for a mismatch; the file itself stays
    // intact.
    info.FileLoadCRC ^= 1;
    result = streamDecryption.LoadAssetBundle(info);
    EXPECT_FALSE(result.Result);
    EXPECT_NE(result.Error.find("failed its checksum"), std::string::npos) << result.Error;

    BundleStream::KEY = "Wxyz";  // a client with the wrong key sees garbage, refused as such
    // Flipping the same bit again restores the right checksum. Otherwise the load would stop there
    // and never reach the descrambled header.
    info.FileLoadCRC ^= 1;
    result = streamDecryption.LoadAssetBundle(info);
    EXPECT_NE(result.Error.find("bad magic"), std::string::npos) << result.Error;
    BundleStream::KEY = testing::kTestKey;

    // Filler in front of the bundle, as long as the offset the service skips. Reading an entry
    // below shows that the offset applies to payload reads too, not just to opening.
    std::vector<uint8_t> offset(FileOffsetDecryption::kBundleOffset, 0xEE);
    offset.insert(offset.end(), plain.begin(), plain.end());
    testing::WriteBytes(dir / "o.bundle", offset);
    FileOffsetDecryption offsetDecryption;
    result = offsetDecryption.LoadAssetBundle({"o", dir / "o.bundle", 0, false});
    ASSERT_TRUE(result.Result) << result.Error;
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(result.Result->ReadEntry(*result.Result->Find("Assets/b/Second.txt"), out, true, error))
        << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), "second");
}

}  // namespace
}  // namespace tessary
