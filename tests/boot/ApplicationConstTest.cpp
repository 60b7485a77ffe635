// ApplicationConst: the game configuration reader, the repository address, the data folders.
#include <nlohmann/json.hpp>

#include "BootFixture.h"

namespace tessary::test {
namespace {

class ApplicationConstTest : public BootTest {};

TEST_F(ApplicationConstTest, WithoutSdkEveryConfigIsEmptyAndTheDefaultRepositoryFollowsIsLocalServer) {
    SDKProxy::useSDK = false;
    EXPECT_EQ(ApplicationConst::GetConfig("is_debug"), "");
    EXPECT_EQ(ApplicationConst::GetConfig("appVer"), "");
    // No recorded call shows that the flag alone decided, not an SDK that had nothing to give.
    EXPECT_TRUE(sdk->Calls().empty());
    ApplicationConst::IsLocalServer = true;
    EXPECT_EQ(ApplicationConst::WebUrl(), "http://127.0.0.1:9000/");
    ApplicationConst::IsLocalServer = false;
    EXPECT_EQ(ApplicationConst::WebUrl(), "https://cdn.tessary.example/content/");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "repo:"));
}

// An object in config is a well-formed configuration; a string is the raw text the reader gets,
// which allows empty and malformed input.
struct ConfigCase {
    nlohmann::json config;
    const char* key;
    const char* value;
    const char* logLine;
};

// BootTest is already a test fixture, so only the parameter interface is added to it.
class GetConfigTest : public BootTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(GetConfigTest, ReadsOneValueAsTextAndLogsOnlyTheKey) {
    UseGameConfig(GetParam().config);
    SDKProxy::useSDK = true;
    EXPECT_EQ(ApplicationConst::GetConfig(GetParam().key), GetParam().value);
    EXPECT_TRUE(log->Contains(GetParam().logLine)) << GetParam().logLine;
    // Entries of every level are searched, since a parse error message can quote the text it
    // failed on.
    for (const LogEntry& entry : log->Entries()) {
        EXPECT_EQ(entry.message.find("s3cr3t"), std::string::npos)
            << "the configuration leaked: " << entry.message;
    }
}

// Numbers become their decimal text, while booleans read "True" and "False" with a capital, unlike
// JSON. A missing key and the three unusable configurations (empty, malformed, an array) all give
// an empty value and differ only in the log line.
INSTANTIATE_TEST_SUITE_P(
    Values, GetConfigTest,
    ::testing::Values(
        ConfigCase{{{"appVer", "1.2.3"}, {"token", "s3cr3t"}}, "appVer", "1.2.3", "jscfg:appVer found"},
        ConfigCase{{{"n", 12}, {"token", "s3cr3t"}}, "n", "12", "jscfg:n found"},
        ConfigCase{{{"f", 1.5}, {"token", "s3cr3t"}}, "f", "1.5", "jscfg:f found"},
        ConfigCase{{{"b", true}, {"token", "s3cr3t"}}, "b", "True", "jscfg:b found"},
        ConfigCase{{{"b", false}}, "b", "False", "jscfg:b found"},
        ConfigCase{{{"token", "s3cr3t"}}, "missing", "", "jscfg:missing not found"},
        ConfigCase{"", "is_debug", "", "jscfg:is_debug not found (empty configuration)"},
        ConfigCase{"{\"token\": \"s3cr3t\", oops", "is_debug", "", "the game configuration is not JSON"},
        ConfigCase{"[\"s3cr3t\"]", "is_debug", "", "the game configuration is not a JSON object"}));

TEST_F(ApplicationConstTest, ConfigurationThatIsNotJsonIsAnErrorNotAFailedBoot) {
    UseGameConfig("not json at all");
    SDKProxy::useSDK = true;
    EXPECT_EQ(ApplicationConst::GetConfig("is_debug"), "");
    // The level is checked here too, and the line names the key that was asked for.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "jscfg:is_debug the game configuration is not JSON"));
}

TEST_F(ApplicationConstTest, WebUrlUsesTheConfiguredRepositoryAndFallsBackOnAnEmptyOne) {
    SDKProxy::useSDK = true;
    UseGameConfig({{"asset_repo_url", "https://cdn.example/game/"}});
    EXPECT_EQ(ApplicationConst::WebUrl(), "https://cdn.example/game/");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "repo:https://cdn.example/game/"));
    // An empty address counts as none configured, so the default applies; IsLocalServer is turned
    // off to make that the public one.
    UseGameConfig({{"asset_repo_url", ""}});
    ApplicationConst::IsLocalServer = false;
    EXPECT_EQ(ApplicationConst::WebUrl(), "https://cdn.tessary.example/content/");
}

TEST_F(ApplicationConstTest, SettingsGiveTheServerEndpointAndABadPortIsRefused) {
    EXPECT_EQ(ApplicationConst::SocketAddress, "127.0.0.1");
    EXPECT_EQ(ApplicationConst::SocketPort, 8000);
    Settings settings;
    nlohmann::json document = SampleSettings();
    // 70000 is above 65535, so the port keeps its 8000, yet the host from the same block is still
    // taken: one bad member does not discard the other.
    document["gameServer"] = {{"host", "game.example"}, {"port", 70000}};
    settings.Load(document, "bad.json");
    ApplicationConst::ApplySettings(settings);
    EXPECT_EQ(ApplicationConst::SocketAddress, "game.example");
    EXPECT_EQ(ApplicationConst::SocketPort, 8000);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "bad.json: /gameServer/port must be 1..65535"));
}

TEST_F(ApplicationConstTest, DataFoldersEndWithASlash) {
    app.SetPersistentDataPath("/data/user");
    app.SetDataPath("/app/data");
    EXPECT_EQ(ApplicationConst::DataPath(), "/data/user/Tessary/");
    // The first call fixed the result, so a later change of the path has no effect; the path must
    // be set before anything asks for DataPath.
    app.SetPersistentDataPath("/elsewhere");
    EXPECT_EQ(ApplicationConst::DataPath(), "/data/user/Tessary/") << "computed once";
    EXPECT_EQ(ApplicationConst::dataRoot(), "/app/data/");
}

// The data folder goes into the parent of the assets folder: "/Users/dev/Project/Assets" gives
// "/Users/dev/Project/Tessary/".
TEST_F(ApplicationConstTest, TheMacEditorKeepsItsDataBesideTheProject) {
    app.SetIsEditor(true);
    app.SetPlatform("OSXEditor");
    app.SetDataPath("/Users/dev/Project/Assets");
    EXPECT_EQ(ApplicationConst::DataPath(), "/Users/dev/Project/Tessary/");
}

TEST_F(ApplicationConstTest, ScriptsReadAndWriteTheStatics) {
    // The scene has to exist first, because Main::env is used right after; with the SDK off,
    // GetConfig returns an empty text to the script.
    CreateBootScene([](Main& m) { m.useSDK = false; });
    LuaEnv& env = *Main::env;
    // Scripts use ResVer and WebUrl as plain members although C++ calls them as functions;
    // GetConfig remains a call.
    LuaResult r = env.DoString(
        "native.ApplicationConst.SocketPort = 9100\n"
        "native.ApplicationConst.ResVer = '2024-1'\n"
        "native.ApplicationConst.IsOpenGM = false\n"
        "return native.ApplicationConst.ExtName, native.ApplicationConst.BaseSettingFile,\n"
        "       native.ApplicationConst.WebUrl, native.ApplicationConst.GetConfig('appVer')");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ApplicationConst::SocketPort, 9100);
    EXPECT_EQ(ApplicationConst::ResVer(), "2024-1");
    EXPECT_FALSE(ApplicationConst::IsOpenGM);
    // Must hold before the values are indexed below.
    ASSERT_EQ(r.values.size(), 4u);
    EXPECT_EQ(r.values[0].AsString(), ".vexa3d");
    EXPECT_EQ(r.values[1].AsString(), "base_setting.txt");
    EXPECT_EQ(r.values[2].AsString(), "http://127.0.0.1:9000/");
    EXPECT_EQ(r.values[3].AsString(), "");
    EXPECT_FALSE(env.DoString("native.ApplicationConst.ExtName = '.zip'").ok) << "constants are read-only";
}

}  // namespace
}  // namespace tessary::test
