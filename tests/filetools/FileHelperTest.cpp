// [filetools] the binary file index, JSON indentation and tree walks.
#include <gtest/gtest.h>

#include "FileToolsFixture.h"
#include "filetools/FileHelper.h"

namespace tessary {
namespace {

class FileHelperTest : public FileToolsTest {};

TEST_F(FileHelperTest, IndexRoundTripsWithLeb128NamesAndSkipsMetaFiles) {
    const std::string longName =
        "content/" + std::string(200, 'n') + ".txt";  // length needs two LEB128 bytes
    Write("content/a.txt", "abc");
    Write("content/sub/content/b.bin", std::string(1000, 'z'));
    Write("content/" + longName.substr(8), "");
    Write("content/a.txt.meta", "skip");
    Write("content/.DS_Store", "skip");
    FileHelper::BuildIndexFile(Path("content").string() + "/");
    const std::string bytes = Read("content/files");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
    std::vector<BinFile> files = FileHelper::GetBinFiles(bytes);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "a.txt");
    EXPECT_EQ(files[0].md5, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(files[0].filesize, "3");
    EXPECT_EQ(files[1].name, longName.substr(8));
    EXPECT_EQ(files[1].filesize, "0");
    // The folder's name inside the path stays: only the leading folder is removed.
    EXPECT_EQ(files[2].name, "sub/content/b.bin");
    EXPECT_EQ(files[2].filesize, "1000");
    // Rebuilding does not index the index itself.
    FileHelper::BuildIndexFile(Path("content").string());
    EXPECT_EQ(Read("content/files"), bytes);
    // A missing folder writes nothing.
    FileHelper::BuildIndexFile(Path("nothing").string());
    EXPECT_FALSE(std::filesystem::exists(Path("nothing")));
}

TEST_F(FileHelperTest, MalformedIndexesAreRefused) {
    const std::string one = std::string("\x01\x00\x00\x00", 4) +
                            "\x01"
                            "a"
                            "\x02"
                            "md" +
                            std::string("\x05\0\0\0\0\0\0\0", 8);
    std::vector<BinFile> out;
    std::string error;
    ASSERT_TRUE(FileHelper::ParseBinFiles(one, out, error)) << error;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "a");
    EXPECT_EQ(out[0].filesize, "5");
    const std::string cases[] = {
        "",
        std::string("\x01\x00", 2),
        std::string("\xff\xff\xff\xff", 4),               // negative count
        std::string("\x00\x00\x00\x10", 4) + "\x00\x00",  // count far beyond the bytes
        one.substr(0, one.size() - 1),                    // size cut short
        std::string("\x01\x00\x00\x00", 4) +
            "\x7f"
            "a",  // string longer than the index
        std::string("\x01\x00\x00\x00", 4) + "\xff\xff\xff\xff\xff\x01" +
            std::string(12, '\0'),                                                 // endless length
        std::string("\x01\x00\x00\x00", 4) + "\x00\x00" + std::string(8, '\xff'),  // negative size
    };
    for (const std::string& c : cases) {
        EXPECT_FALSE(FileHelper::ParseBinFiles(c, out, error)) << testing::PrintToString(c);
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(FileHelper::GetBinFiles(cases[2]).empty());
    EXPECT_TRUE(log_->Contains("[FileHelper.GetBinFiles]: "));
    for (const char* bad : {"../x", "/etc/x", "a/../../x", "C:\\x", ""})
        EXPECT_FALSE(FileHelper::IsConfinedName(bad)) << bad;
    EXPECT_TRUE(FileHelper::IsConfinedName("lua/main.lua"));
}

TEST_F(FileHelperTest, FormatJsonIndentsOutsideStringsOnly) {
    EXPECT_EQ(FileHelper::FormatJson(R"({"a":[1,2]})"), "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}");
    EXPECT_EQ(FileHelper::FormatJson(R"({"k":"x:,{}[]"})"), "{\n\t\"k\": \"x:,{}[]\"\n}");
    // An escaped quote does not end the string; an escaped backslash before the quote does.
    EXPECT_EQ(FileHelper::FormatJson(R"(["a\",b","c\\",1])"), "[\n\t\"a\\\",b\",\n\t\"c\\\\\",\n\t1\n]");
}

TEST_F(FileHelperTest, ClearfileAndSearchLocalFilesWalkTheTree) {
    Write("t/a.lua", "");
    Write("t/a.luac", "");
    Write("t/d/b.lua", "");
    Write("t/d/e/c.txt", "");
    FileHelper::SearchLocalFiles(Path("t").string(), nullptr, "");  // a missing map is ignored
    std::map<std::string, std::string> found;
    FileHelper::SearchLocalFiles(Path("t").string(), &found, ".lua");
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(found.count(Path("t/d/b.lua").string()), 1u);
    FileHelper::Clearfile(Path("t").string(), ".lua");
    EXPECT_EQ(Tree("t"), (std::vector<std::string>{"a.luac", "d", "d/e", "d/e/c.txt"}));
}

}  // namespace
}  // namespace tessary
