// Entry names from hostile archives: what is refused and how accepted names are normalised.
#include <gtest/gtest.h>

#include "platform/zip/ZipEntryName.h"

namespace tessary {
namespace {

// Runs a table of entry names through CheckZipEntryName and expects a slash-separated relative
// path or a refusal: "./a//b/./c" becomes "a/b/c", while "a/../b" is refused although it would
// stay inside the folder.
TEST(ZipEntryNameTest, HostileNamesAreRefusedAndOthersNormalised) {
    struct Case {
        // Owns its bytes and length because one case embeds a NUL: the explicit length 3 keeps
        // "a\0b" from ending at "a".
        std::string name;
        const char* relative;  // null: refused
    };
    const Case cases[] = {
        {"a/b.txt", "a/b.txt"},
        {"a\\b.txt", "a/b.txt"},
        {"./a//b/./c", "a/b/c"},
        {"dir/", "dir"},
        {"./", ""},
        {"..a/b..", "..a/b.."},
        {"/etc/passwd", nullptr},
        {"\\windows\\x", nullptr},
        {"C:/x.txt", nullptr},
        {"c:x.txt", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a/../b", nullptr},
        {"a\\..\\..\\x", nullptr},
        {"..", nullptr},
        {std::string("a\0b", 3), nullptr},
    };
    for (const Case& c : cases) {
        const ZipEntryPath path = CheckZipEntryName(c.name);
        // Tests the pointer, not the text: "./" is accepted with an empty path, so "" and null
        // must stay distinct.
        if (c.relative) {
            EXPECT_TRUE(path.ok()) << c.name << ": " << path.error;
            EXPECT_EQ(path.relative, c.relative) << c.name;
        } else {
            EXPECT_FALSE(path.ok()) << c.name;
        }
    }
}

}  // namespace
}  // namespace tessary
