// --set overrides: checked against the settings the client reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SettingOverrides.h"
#include "platform/log/LogSinks.h"
#include "platform/settings/Settings.h"

namespace tessary::client {
namespace {

// Each call starts from a fresh document with port 8000 and no host, so no case sees what an
// earlier one set. The result comes back even after a refusal, which lets callers check that
// nothing changed.
nlohmann::json Apply(const std::vector<std::string>& sets, bool& ok, std::string& error) {
    Settings settings;
    settings.Load(nlohmann::json::parse(R"({"gameServer": {"port": 8000}, "sdk": {"gameConfig": {}}})"));
    ok = ApplySettingOverrides(settings, sets, error);
    return settings.document();
}

TEST(SettingOverridesTest, KnownSettingsTakeValuesOfTheirKind) {
    struct Case {
        std::string set;
        const char* pointer;
        nlohmann::json expected;
    };
    // The kind of the setting decides how the text is read: 9100 becomes a number, while appVer
    // keeps "1.0". The repository address ends in exactly one slash whether or not it was given
    // with one. The last row sets a whole object and is checked through its child.
    const Case cases[] = {
        {"/gameServer/port=9100", "/gameServer/port", 9100},
        {"/gameServer/host=10.0.0.2", "/gameServer/host", "10.0.0.2"},
        // Texts are taken as written, not as the number they look like.
        {"/sdk/gameConfig/appVer=1.0", "/sdk/gameConfig/appVer", "1.0"},
        {"/productName=\"Quoted\"", "/productName", "Quoted"},
        {"/sdk/gameConfig/asset_repo_url=http://cdn.example/base", "/sdk/gameConfig/asset_repo_url",
         "http://cdn.example/base/"},
        {"/sdk/gameConfig/asset_repo_url=http://cdn.example/base/", "/sdk/gameConfig/asset_repo_url",
         "http://cdn.example/base/"},
        {"/sdk/gameConfig={\"is_debug\":\"false\"}", "/sdk/gameConfig/is_debug", "false"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        std::string error;
        const nlohmann::json document = Apply({c.set}, ok, error);
        // Must stop on failure, because at() throws when the pointer leads nowhere.
        ASSERT_TRUE(ok) << c.set << ": " << error;
        EXPECT_EQ(document.at(nlohmann::json::json_pointer(c.pointer)), c.expected) << c.set;
    }
}

TEST(SettingOverridesTest, WrongValuesAreRefusedAndUnknownPointersWarn) {
    // The port must be a whole number from 1 to 65535, gameConfig must stay an object, and an
    // override needs both the leading slash and the equals sign.
    for (const char* set :
         {"/gameServer/port=abc", "/gameServer/port=0", "/gameServer/port=65536", "/gameServer/port=80.5",
          "/sdk/gameConfig=[1]", "gameServer/port=1", "/gameServer/port"}) {
        bool ok = true;
        std::string error;
        // The valid host comes before the bad override, so a host in the result would show that
        // overrides are applied one by one instead of all or none.
        const nlohmann::json document = Apply({"/gameServer/host=kept", set}, ok, error);
        EXPECT_FALSE(ok) << set;
        EXPECT_NE(error.find("--set"), std::string::npos) << error;
        EXPECT_EQ(document["gameServer"]["port"], 8000) << "nothing is applied: " << set;
        EXPECT_FALSE(document["gameServer"].contains("host")) << set;
    }

    ScopedLogCapture log;
    bool ok = false;
    std::string error;
    const nlohmann::json document = Apply({"/gameServr/port=1"}, ok, error);
    EXPECT_TRUE(ok) << error;
    // An unknown pointer is only warned about; its value is still stored, here in a new object.
    EXPECT_EQ(document["gameServr"]["port"], 1);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "--set /gameServr/port: no such setting"));
}

}  // namespace
}  // namespace tessary::client
