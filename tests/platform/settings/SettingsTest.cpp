/*
 * Checks how Settings looks up typed values by JSON pointer and how it treats files it can't use.
 * Lookups fall back to the caller's value, or log an error when the value is required. A failed
 * load must leave the earlier document readable, so the file test loads a good value first and
 * reads it again after the failures.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log/LogSinks.h"
#include "platform/settings/Settings.h"

namespace tessary {
namespace {

// The stream is a temporary, so the file is flushed and closed before its path is returned. An
// existing file of the same name is overwritten.
std::string WriteTemp(const std::string& name, const std::string& text) {
    auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path.string();
}

TEST(Settings, ReadsTypedValuesByPointerWithFallbacks) {
    Settings s;
    s.Load(
        nlohmann::json::parse(R"({"scripts":{"rc4Pass":"abc"},"server":{"port":8000,"tls":true},"r":0.5})"));
    EXPECT_EQ(s.GetString("/scripts/rc4Pass"), "abc");
    EXPECT_EQ(s.GetInt("/server/port"), 8000);
    EXPECT_TRUE(s.GetBool("/server/tls"));
    EXPECT_DOUBLE_EQ(s.GetDouble("/r"), 0.5);
    // Wrong kind, missing and malformed pointers give the fallback.
    EXPECT_EQ(s.GetString("/server/port", "x"), "x");
    EXPECT_EQ(s.GetInt("/nothing", 7), 7);
    EXPECT_EQ(s.GetString("no-leading-slash", "f"), "f");
}

TEST(Settings, RequireNamesThePointerButNotTheValue) {
    // The capture starts before loading, so it would also catch a value logged by Load.
    ScopedLogCapture capture;
    Settings s;
    s.Load(nlohmann::json::parse(R"({"key":"secret-value"})"), "settings.json");
    EXPECT_EQ(s.RequireString("/key"), "secret-value");
    EXPECT_EQ(s.RequireString("/missing"), "");
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "/missing"));
    EXPECT_FALSE(capture->Contains("secret-value"));
}

TEST(Settings, InvalidFileKeepsPreviousDocumentAndReportsPosition) {
    Settings s;
    s.Load(nlohmann::json::parse(R"({"a":"kept"})"));
    std::string error;
    EXPECT_FALSE(s.LoadFile(WriteTemp("tessary_bad_settings.json", "{\n  \"a\": ,\n}"), error));
    EXPECT_NE(error.find("tessary_bad_settings.json: line 2, column 8: invalid JSON"), std::string::npos)
        << error;
    EXPECT_EQ(s.GetString("/a"), "kept");
    // Out-of-range numbers and deep nesting are bad input like any other, not a crash.
    EXPECT_FALSE(s.LoadFile(WriteTemp("tessary_huge_settings.json", R"({"a": 1e999})"), error));
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
    EXPECT_FALSE(
        s.LoadFile(WriteTemp("tessary_deep_settings.json", "{\"a\": " + std::string(100000, '[')), error));
    EXPECT_NE(error.find("nested deeper than 512 levels"), std::string::npos) << error;
    EXPECT_EQ(s.GetString("/a"), "kept");
    EXPECT_FALSE(s.LoadFile(WriteTemp("tessary_array_settings.json", "[1]"), error));
    EXPECT_FALSE(s.LoadFile("/nonexistent/settings.json", error));
    EXPECT_TRUE(s.LoadFile(WriteTemp("tessary_good_settings.json", R"({"a":"new"})"), error));
    EXPECT_EQ(s.GetString("/a"), "new");
}

}  // namespace
}  // namespace tessary
