// BaseSetting: reading the setting file's record and writing it back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "boot/BaseSetting.h"
#include "platform/log/LogSinks.h"

namespace tessary::test {
namespace {

// Builds setting records as JSON, feeds them to BaseSetting and checks what it reads, refuses and
// writes back. Most tests start from one complete record and change or drop a member, so a failure
// points at that member. The two constructors differ in shape: the one taking JSON expects the
// members inside an "Android" object, which this helper adds, while the one taking text reads them
// at the top level.
nlohmann::json Android(nlohmann::json members) { return {{"Android", std::move(members)}}; }

// Returned by value, so a test may erase or replace members without touching the others. The first
// five members are required; the two audit members may be missing.
nlohmann::json FullMembers() {
    return {{"isDebug", "true"},
            {"apk_version", "1.2.3"},
            {"res_version", "2024-0012"},
            {"download_apk_path", "https://dl.example/game.apk"},
            {"cdn_path", "https://cdn.example"},
            {"audit_path", "https://audit.example"},
            {"audit_res", "2024-0001"}};
}

TEST(BaseSettingTest, ReadsEveryMemberOfTheAndroidObject) {
    ScopedLogCapture log;
    const BaseSetting setting(Android(FullMembers()));
    EXPECT_TRUE(setting.IdDebug());
    EXPECT_EQ(setting.ApkVersion(), "1.2.3");
    EXPECT_EQ(setting.ResVersion(), "2024-0012");
    EXPECT_EQ(setting.DownloadApkPath(), "https://dl.example/game.apk");
    EXPECT_EQ(setting.CdnPath(), "https://cdn.example");
    EXPECT_EQ(setting.AuditPath(), "https://audit.example");
    EXPECT_EQ(setting.AuditRes(), "2024-0001");
    // A complete record logs no error, the baseline for the single error line expected when a
    // review member is missing.
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

struct DebugFlagCase {
    nlohmann::json value;
    bool expected;
};

class BaseSettingDebugTest : public ::testing::TestWithParam<DebugFlagCase> {};

// The other values are accepted without an exception and simply read as false.
TEST_P(BaseSettingDebugTest, OnlyTheTextTrueTurnsDebuggingOn) {
    nlohmann::json members = FullMembers();
    members["isDebug"] = GetParam().value;
    EXPECT_EQ(BaseSetting(Android(members)).IdDebug(), GetParam().expected) << GetParam().value.dump();
}

// The comparison is exact: "True" differs in case, and the JSON boolean true and the number 1 are
// not text, so all three leave debugging off.
INSTANTIATE_TEST_SUITE_P(Values, BaseSettingDebugTest,
                         ::testing::Values(DebugFlagCase{"true", true}, DebugFlagCase{true, false},
                                           DebugFlagCase{"True", false}, DebugFlagCase{"false", false},
                                           DebugFlagCase{1, false}));

// The record may hold 20240012 as a number or as "20240012"; callers get the same text.
TEST(BaseSettingTest, NumbersReadAsTheirDecimalText) {
    nlohmann::json members = FullMembers();
    members["res_version"] = 20240012;
    members["apk_version"] = 12;
    const BaseSetting setting(Android(members));
    EXPECT_EQ(setting.ResVersion(), "20240012");
    EXPECT_EQ(setting.ApkVersion(), "12");
}

TEST(BaseSettingTest, MissingReviewMembersLeaveThemEmptyWithOneErrorLine) {
    struct Case {
        std::vector<const char*> dropped;
        // Only the path needs an expected value per case; AuditRes is empty in all three, even
        // when audit_path alone was dropped.
        const char* auditPath;
    };
    // The review members are read in order: once one is missing the rest stay empty too.
    for (const Case& c : {Case{{"audit_path"}, ""}, Case{{"audit_res"}, "https://audit.example"},
                          Case{{"audit_path", "audit_res"}, ""}}) {
        // A new capture for each case keeps the error lines of the previous one out of the count.
        ScopedLogCapture log;
        nlohmann::json members = FullMembers();
        for (const char* key : c.dropped) members.erase(key);
        const BaseSetting setting(Android(members));
        EXPECT_EQ(setting.AuditPath(), c.auditPath) << c.dropped[0];
        EXPECT_EQ(setting.AuditRes(), "") << c.dropped[0];
        // With both members dropped there is still one line, as reading stops at the first that is
        // missing.
        EXPECT_EQ(log->Count(LogLevel::Error), 1u) << c.dropped[0];
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.dropped[0]));
        EXPECT_EQ(setting.CdnPath(), "https://cdn.example") << "the record stays usable";
    }
}

TEST(BaseSettingTest, AMissingRequiredMemberOrBadTextFailsTheConstruction) {
    // Each required member is dropped on its own from a complete record, so the exception can only
    // come from that one.
    for (const char* required : {"isDebug", "apk_version", "res_version", "download_apk_path", "cdn_path"}) {
        nlohmann::json members = FullMembers();
        members.erase(required);
        EXPECT_THROW(BaseSetting{Android(members)}, BaseSettingError) << required;
    }
    EXPECT_THROW(BaseSetting{nlohmann::json::object()}, BaseSettingError) << "no Android member";
    // The explicit std::string selects the text constructor. This text fails to parse; the next
    // one parses but is an array, not an object.
    EXPECT_THROW(BaseSetting{std::string("{not json")}, BaseSettingError);
    EXPECT_THROW(BaseSetting{std::string("[1, 2]")}, BaseSettingError);
}

TEST(BaseSettingTest, TheTextConstructorReadsTopLevelMembers) {
    const BaseSetting setting(FullMembers().dump());
    EXPECT_EQ(setting.ApkVersion(), "1.2.3");
    // Compared as parsed JSON, so spacing does not matter; equality also shows that no "Android"
    // wrapper was added to a record read without one.
    EXPECT_EQ(nlohmann::json::parse(setting.GetJsonString()), FullMembers());
}

TEST(BaseSettingTest, WrittenBackItKeepsTheWrapperAndReadsTheSame) {
    const BaseSetting original(Android(FullMembers()));
    const std::string written = original.GetJsonString();
    EXPECT_NE(written.find("\n    "), std::string::npos) << "indented: " << written;
    // This constructor refuses a record without "Android", so building the copy already proves
    // that the wrapper was written.
    const BaseSetting copy(nlohmann::json::parse(written));
    EXPECT_EQ(copy.IdDebug(), original.IdDebug());
    EXPECT_EQ(copy.ApkVersion(), original.ApkVersion());
    EXPECT_EQ(copy.ResVersion(), original.ResVersion());
    EXPECT_EQ(copy.DownloadApkPath(), original.DownloadApkPath());
    EXPECT_EQ(copy.CdnPath(), original.CdnPath());
    EXPECT_EQ(copy.AuditPath(), original.AuditPath());
    EXPECT_EQ(copy.AuditRes(), original.AuditRes());
    // Writing the copy gives the same text again, so repeated reading and writing does not alter
    // the file.
    EXPECT_EQ(copy.GetJsonString(), written);
}

}  // namespace
}  // namespace tessary::test
