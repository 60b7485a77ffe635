// [update] the package initialisation's decisions on the blackboard: review mode and its host
// address, the local application version, whether an update is needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "../assets/AssetsFixture.h"
#include "boot/ApplicationConst.h"
#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "sdk/SDKProxy.h"
#include "update/FsmGetRemoteConfig.h"
#include "update/FsmInitializePackage.h"
#include "update/PatchVersions.h"

namespace tessary::test {
namespace {

// Puts version strings on a state machine's blackboard and asks the package initialisation state
// for its decisions by calling its methods directly, without running the machine. Remote writes
// the server's side and the tests write the local versions. Results come back as return values and
// as blackboard entries, which Value reads. The methods also change the blackboard:
// GetHostServerURL can replace NewestResVersion and the application check can replace
// LocalAppVersion. Entries therefore have to be written anew before each case, and the order of
// calls matters.
class VersionDecisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDKProxy::useSDK = false;  // no "appVer" from the platform
        app_.SetPersistentDataPath(data_.Path());
        Application::SetCurrent(&app_);
        state_ = machine_.AddNode<FsmInitializePackage>();
    }
    // Clears the current application while app_ still exists, and undoes the useSDK change so that
    // later tests do not inherit it.
    void TearDown() override {
        Application::SetCurrent(nullptr);
        SDKProxy::ResetStatics();
    }
    // Leaving out the audit arguments stores empty strings, which means no review repository.
    // BaseSetting is assembled by plain concatenation, so "1.2.5" gives {"Android":
    // {"apk_version": "1.2.5"}} and `apk` must not contain quotes.
    void Remote(const std::string& apk, const std::string& res, const std::string& audit = {},
                const std::string& auditRes = {}) {
        machine_.SetBlackboardValue("NewestAppVersion", apk);
        machine_.SetBlackboardValue("NewestResVersion", res);
        machine_.SetBlackboardValue("AssetsRepository", "https://cdn.example.com/game");
        machine_.SetBlackboardValue("AssetsAuditRepository", audit);
        machine_.SetBlackboardValue("NewestAuditResVersion", auditRes);
        machine_.SetBlackboardValue("BaseSetting", R"({"Android": {"apk_version": ")" + apk + R"("}})");
    }
    std::string Value(const char* key) {
        return machine_.GetBlackboardValue(key).AsString().value_or("<none>");
    }

    testing::TempDir data_;
    Application app_;
    StateMachine machine_;
    FsmInitializePackage* state_ = nullptr;
};

TEST_F(VersionDecisionTest, ReviewModeUsesTheAuditRepositoryOnlyForANewerDotZeroBuild) {
    const struct {
        const char* local;
        const char* audit;
        const char* host;
        const char* newestRes;
    } cases[] = {
        {"1.3.0", "https://audit.example.com/game", "https://audit.example.com/game/7", "7"},
        {"1.3.1", "https://audit.example.com/game", "https://cdn.example.com/game/5", "5"},  // not a .0 build
        {"1.2.0", "https://audit.example.com/game", "https://cdn.example.com/game/5",
         "5"},                                                 // older than remote
        {"1.3.0", "", "https://cdn.example.com/game/5", "5"},  // no audit address
        {"1.x.0", "https://audit.example.com/game", "https://cdn.example.com/game/5", "5"},  // doubt: normal
    };
    // The host is the chosen repository plus "/" and its resource number. Local 1.3.0 is newer
    // than remote 1.2.5 and ends in 0, so the audit address with 7 is used. Every other row misses
    // one condition and falls back to the normal address with 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        // Needed in each pass: after the first case NewestResVersion holds 7, and the next case
        // would start from that instead of 5.
        Remote("1.2.5", "5", c.audit, "7");
        machine_.SetBlackboardValue("LocalAppVersion", c.local);
        EXPECT_EQ(state_->GetHostServerURL(), c.host);
        EXPECT_EQ(Value("NewestResVersion"), c.newestRes);
    }
}

TEST_F(VersionDecisionTest, ReviewModeUpdateCheckComparesAgainstTheAuditVersion) {
    Remote("1.2.5", "5", "https://audit.example.com/game", "7");
    machine_.SetBlackboardValue("LocalAppVersion", "1.3.0");
    // Called for its side effect: it puts the audit number 7 in place of 5, which the check below
    // then compares with.
    state_->GetHostServerURL();
    machine_.SetBlackboardValue("LocalPackageVersion", "6");
    EXPECT_TRUE(state_->CheckNeedUpdate());  // 6 < 7 (the normal repository's 5 would say no)
}

TEST_F(VersionDecisionTest, WithoutALocalCopyOrAppVerTheRemoteSettingBecomesTheLocalCopy) {
    Remote("1.2.5", "5");
    // "None" stands for an unknown local version, so the check has to take 1.2.5 from the remote
    // setting.
    machine_.SetBlackboardValue("LocalAppVersion", "None");
    ScopedLogCapture log;
    EXPECT_TRUE(state_->CheckAppVersion());
    EXPECT_EQ(Value("LocalAppVersion"), "1.2.5");
    EXPECT_TRUE(std::filesystem::exists(FsmGetRemoteConfig::LocalSettingPath()));
    EXPECT_TRUE(log->Contains("Write base_tetting.txt:"));
    // The decision then rests on the resource numbers alone.
    machine_.SetBlackboardValue("LocalPackageVersion", "5");
    EXPECT_FALSE(state_->CheckNeedUpdate());
    machine_.SetBlackboardValue("LocalPackageVersion", "4");
    EXPECT_TRUE(state_->CheckNeedUpdate());
}

TEST_F(VersionDecisionTest, UpdateCheck) {
    const struct {
        const char* local;
        const char* package;
        bool needed;
    } cases[] = {
        {"1.2.5", "5", false},        {"1.2.5", "4", true}, {"1.2.5", "", true},
        {"1.2.4", "5", true},  // older application: the remote setting becomes the local copy
        {"1.2.5", "Simulate", false},
    };
    // With equal application versions the resource numbers decide: 5 against 5 needs nothing, 4
    // against 5 does. An empty package version counts as outdated, while "Simulate" is never
    // updated.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.local) + " / " + c.package);
        Remote("1.2.5", "5");
        machine_.SetBlackboardValue("LocalAppVersion", c.local);
        machine_.SetBlackboardValue("LocalPackageVersion", c.package);
        EXPECT_EQ(state_->CheckNeedUpdate(), c.needed);
    }
    // A resource version that is not a number raises an exception rather than passing for "no
    // update".
    Remote("1.2.5", "five");
    machine_.SetBlackboardValue("LocalAppVersion", "1.2.5");
    machine_.SetBlackboardValue("LocalPackageVersion", "5");
    EXPECT_THROW(state_->CheckNeedUpdate(), VersionFormatError);
}

TEST(RepositoryAddressTest, OnlyHttpsOrTheDevelopmentOrigin) {
    // The development repository comes from the settings; without one only https passes.
    ApplicationConst::ResetStatics();
    EXPECT_TRUE(FsmGetRemoteConfig::IsAllowedRepository("https://cdn.example.com/game"));
    // The scheme is compared without regard to case. An address with no scheme, or an empty one,
    // is refused below.
    EXPECT_TRUE(FsmGetRemoteConfig::IsAllowedRepository("HTTPS://cdn.example.com"));
    for (const char* bad : {"http://cdn.example.com/game", "file:///etc", "ftp://x", "", "cdn.example.com"}) {
        EXPECT_FALSE(FsmGetRemoteConfig::IsAllowedRepository(bad)) << bad;
    }
}

}  // namespace
}  // namespace tessary::test
