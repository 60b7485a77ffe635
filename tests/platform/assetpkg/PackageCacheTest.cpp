// [assetpkg] the cache index: unchanged files are not read again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PackFixture.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/PackageCache.h"

namespace tessary {
namespace {

uint32_t CrcOf(const std::string& s) { return Crc32(s.data(), s.size()); }

TEST(PackageCacheTest, IndexKeepsChecksumsOfUnchangedFilesAcrossStarts) {
    testing::TempDir dir;
    {
        PackageCache cache(dir.Path());
        std::string error;
        ASSERT_TRUE(cache.Open(error)) << error;
        testing::WriteFile(cache.BundlePath("a.bundle"), "alpha");
        testing::WriteFile(cache.BundlePath("b.bundle"), "beta");
        testing::WriteFile(cache.BundlePath("c.bundle.part"), "partial download");
        cache.RecordVerified("a.bundle", CrcOf("alpha"));
        cache.RecordVerified("b.bundle", CrcOf("beta"));
        ASSERT_TRUE(cache.SaveIndex(error)) << error;
    }
    // Overwrite a.bundle's content behind the index's back, keeping its size and time: the index
    // is trusted (that is the point of it). b.bundle changes size: it is checked again.
    struct stat before {};
    ASSERT_EQ(::stat((dir / "bundles/a.bundle").c_str(), &before), 0);
    testing::WriteFile(dir / "bundles/a.bundle", "ALPHA");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "bundles/a.bundle").c_str(), times, 0), 0);
    testing::WriteFile(dir / "bundles/b.bundle", "beta, longer");

    PackageCache cache(dir.Path());
    std::string error;
    ASSERT_TRUE(cache.Open(error)) << error;
    EXPECT_EQ(cache.FileCount(), 2u) << "partial downloads are not cache files";
    EXPECT_TRUE(cache.Contains("a.bundle", 5, CrcOf("alpha")));
    EXPECT_FALSE(cache.Contains("b.bundle", 4, CrcOf("beta")));
    EXPECT_TRUE(cache.Contains("b.bundle", 12, CrcOf("beta, longer")));
    EXPECT_FALSE(cache.Contains("missing.bundle", 1, 0));
}

TEST(PackageCacheTest, DamagedIndexMeansFilesAreCheckedAgain) {
    testing::TempDir dir;
    std::string error;
    {
        PackageCache cache(dir.Path());
        ASSERT_TRUE(cache.Open(error));
        testing::WriteFile(cache.BundlePath("a.bundle"), "alpha");
        cache.RecordVerified("a.bundle", 0x12345678);  // a wrong CRC recorded on purpose
        ASSERT_TRUE(cache.SaveIndex(error));
    }
    std::string index = testing::ReadFile(dir / "cache_index.bin");
    index[10] ^= 0x40;
    testing::WriteFile(dir / "cache_index.bin", index);
    PackageCache cache(dir.Path());
    ASSERT_TRUE(cache.Open(error));
    EXPECT_FALSE(cache.Contains("a.bundle", 5, 0x12345678)) << "the damaged index is not believed";
    EXPECT_TRUE(cache.Contains("a.bundle", 5, CrcOf("alpha")));
}

// A well-formed index (magic, version, checksum) that claims more records than its bytes hold is
// refused before anything is reserved for them.
TEST(PackageCacheTest, ACountTheIndexCannotHoldIsDamage) {
    testing::TempDir dir;
    std::string error;
    {
        PackageCache cache(dir.Path());
        ASSERT_TRUE(cache.Open(error));
        testing::WriteFile(cache.BundlePath("a.bundle"), "alpha");
        cache.RecordVerified("a.bundle", 0x12345678);
        ASSERT_TRUE(cache.SaveIndex(error));
    }
    std::string index = testing::ReadFile(dir / "cache_index.bin");
    const uint32_t count = 0xFFFFFFF0u;  // reserving that many would take tens of gigabytes
    for (int i = 0; i < 4; ++i) index[8 + i] = static_cast<char>((count >> (8 * i)) & 0xff);
    const uint32_t crc = Crc32(index.data(), index.size() - 4);
    for (int i = 0; i < 4; ++i) index[index.size() - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
    testing::WriteFile(dir / "cache_index.bin", index);
    PackageCache cache(dir.Path());
    ASSERT_TRUE(cache.Open(error));
    EXPECT_FALSE(cache.Contains("a.bundle", 5, 0x12345678)) << "the index is not believed";
    EXPECT_TRUE(cache.Contains("a.bundle", 5, CrcOf("alpha")));
}

}  // namespace
}  // namespace tessary
