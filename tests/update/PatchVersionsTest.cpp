// [update] application and resource version numbers of the update check.
#include <gtest/gtest.h>

#include "platform/log/LogSinks.h"
#include "update/PatchVersions.h"

namespace tessary::test {
namespace {

TEST(PatchVersionsTest, ApplicationVersionNumbers) {
    const struct {
        const char* text;
        std::int64_t number;
        const char* log;
    } cases[] = {
        {"1.2.3", 1203, nullptr},
        {"2.5", 205, nullptr},
        {"1.2.3.4", 0, nullptr},
        {"1.10.0", 2000, nullptr},  // the weights overlap: 1.10.0 reads like 2.0.0
        {"0.0.1", 1, nullptr},
        {"", -1, "app version is empty!!!"},
        {"7", -1, "app version 7 is wrong format string!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedLogCapture log;
        EXPECT_EQ(AppVersionNumber(c.text), c.number);
        // A row without a text leaves the log unchecked; it does not claim silence.
        if (c.log) {
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.log));
        }
    }
    // A part that is no plain number, or is too large, throws instead of giving -1.
    for (const char* bad : {"1.x.3", "1..3", "-1.2", "1.2.99999999999999999999"}) {
        EXPECT_THROW(AppVersionNumber(bad), VersionFormatError) << bad;
    }
}

TEST(PatchVersionsTest, ResourceVersionsCompareByTheirDigits) {
    // Hyphens drop out and the remaining digits form one number, so "--" below has nothing left to
    // read.
    EXPECT_EQ(ResVersionNumber(""), -1);
    EXPECT_EQ(ResVersionNumber("2"), 2);
    EXPECT_EQ(ResVersionNumber("2024-0001"), 20240001);
    EXPECT_LT(ResVersionNumber("2024-0001"), ResVersionNumber("2024-0002"));
    EXPECT_LT(ResVersionNumber("9-99"), ResVersionNumber("1-000"));  // 999 < 1000
    for (const char* bad : {"Simulate", "1.2", "--", "99999999999999999999"}) {
        EXPECT_THROW(ResVersionNumber(bad), VersionFormatError) << bad;
    }
}

}  // namespace
}  // namespace tessary::test
