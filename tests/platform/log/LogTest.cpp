/*
 * Sends lines through the static log functions and reads them back from a scoped capture, checking
 * level, text, filtering and formatting. The minimum level is shared by the whole process, so the
 * test that raises it has to put it back.
 */
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/log/LogSinks.h"

namespace tessary {

TEST(Log, CaptureSeesLevelsAndUtf8) {
    ScopedLogCapture capture;
    Log::Error("找不到Lua文件<App/Main>");
    Log::Warning("careful");
    Log::Info("isUseSDK:False");
    auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_EQ(entries[0].message, "找不到Lua文件<App/Main>");
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "careful"));
    // Level and text must match in the same entry; "careful" was logged, but as a warning.
    EXPECT_FALSE(capture->Contains(LogLevel::Error, "careful"));
}

TEST(Log, MinimumLevelDropsLowerLines) {
    ScopedLogCapture capture;
    Log::SetMinimumLevel(LogLevel::Warning);
    Log::Info("dropped");
    // The threshold is inclusive: a line exactly at the minimum level passes.
    Log::Warning("kept");
    // Left at Warning, the Info line expected by a later test would be dropped.
    Log::SetMinimumLevel(LogLevel::Info);
    EXPECT_FALSE(capture->Contains("dropped"));
    EXPECT_TRUE(capture->Contains("kept"));
}

TEST(Log, CompositeFormatWithPositionalPlaceholders) {
    EXPECT_EQ(Format("找不到Lua文件<{0}>", "a/b"), "找不到Lua文件<a/b>");
    EXPECT_EQ(Format("{1}-{0}", 1, "x"), "x-1");
    EXPECT_EQ(Format("'{0}'", 1203), "'1203'");
    // A broken pattern must not throw: the line still gets logged.
    std::string broken = Format("{1}", 5);
    EXPECT_NE(broken.find("format error"), std::string::npos);
}

TEST(Log, ParseLevelNames) {
    LogLevel level{};
    EXPECT_TRUE(ParseLogLevel("warning", level));
    EXPECT_EQ(level, LogLevel::Warning);
    EXPECT_FALSE(ParseLogLevel("verbose", level));
}

}  // namespace tessary

namespace tessary {

TEST(Log, FormattedHelpersAcceptPlainArguments) {
    ScopedLogCapture capture;
    Log::ErrorF("找不到Lua文件<{0}>", std::string("a"));
    Log::InfoF("{0}:{1}", 1, 2.5);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "找不到Lua文件<a>"));
    EXPECT_TRUE(capture->Contains(LogLevel::Info, "1:2.5"));
}

}  // namespace tessary
