// [update] the whole content update against a loopback repository: built-in version 1, version 2 with
// a changed script and sprite published with its setting file, the update window answering.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "UpdateFixture.h"
#include "boot/ApplicationConst.h"
#include "platform/analytics/Analytics.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/json/JsonRead.h"
#include "platform/log/LogSinks.h"
#include "platform/sdk/PlatformSdk.h"
#include "platform/web/DevServer.h"
#include "sdk/EventTrackProxy.h"
#include "sdk/SDKProxy.h"
#include "update/FsmGetRemoteConfig.h"
#include "update/PatchEventDefine.h"
#include "update/UserEventDefine.h"

namespace tessary::test {
namespace {

namespace fs = std::filesystem;
using testing::Pack;
using testing::ReadFile;
using testing::WriteFile;

constexpr const char* kMainV2 = "Main = {version = 2}\nfunction Main.Start() end\nreturn Main\n";

class PatchFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        serverRoot_ = new TempDir();
        server_ = new DevServer(serverRoot_->Path());
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
    }
    static void TearDownTestSuite() {
        delete server_;
        delete serverRoot_;
    }

    void SetUp() override {
        name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        repo_ = serverRoot_->Path() + "/" + name_;
        base_ = server_->BaseUrl() + "/" + name_;
        config_ = testing::MakeContent(src_.Path());
        Pack(config_, repo_, "1", builtin_.Path());
        settings_ = WriteSettings(settingsDir_.Path(), base_ + "/");
        server_->ClearFaults();
        server_->ClearRequests();
    }
    void TearDown() override { server_->ClearFaults(); }

    // Version 2: a changed script and a changed sprite (or the same content when `changed` is false).
    void PublishVersion2(bool changed = true) {
        if (changed) {
            WriteFile(src_ / "Assets/LuaAssets/App/Main.lua", kMainV2);
            WriteFile(src_ / "Assets/Build/BuildDepend/TextureCommon/star.png",
                      ReadFile(std::string(TESSARY_SOURCE_DIR) + "/sample/content/Assets/Build/BuildDepend/"
                                                                 "TextureCommon/star.png") +
                          std::string(16, '\0'));
        }
        Pack(config_, repo_, "2");
        WriteSetting({{"apk_version", "1.0.0"}, {"res_version", "2"}, {"cdn_path", base_}});
    }
    void WriteSetting(const nlohmann::json& members) {
        nlohmann::json android = {{"isDebug", "false"}, {"download_apk_path", ""}};
        android.update(members);
        WriteFile(repo_ + "/base_setting.txt", nlohmann::json{{"Android", android}}.dump());
    }
    size_t RequestsFor(const std::string& suffix) const {
        size_t n = 0;
        for (const auto& r : server_->Requests()) n += r.path.ends_with(suffix) ? 1 : 0;
        return n;
    }
    std::unique_ptr<UpdateClient> Client() {
        return std::make_unique<UpdateClient>(data_.Path(), builtin_.Path(), settings_);
    }
    std::string ScriptText(UpdateClient& client) {
        auto text = client.manager().LoadLuaAsset("LuaAssets", "App/Main");
        return text ? text->Text() : "<none>";
    }

    static TempDir* serverRoot_;
    static DevServer* server_;
    TempDir src_, builtin_, data_, settingsDir_;
    std::string name_, repo_, base_, config_, settings_;
};

TempDir* PatchFlowTest::serverRoot_ = nullptr;
DevServer* PatchFlowTest::server_ = nullptr;

TEST_F(PatchFlowTest, OfflineModeStartsAtInitialisationAndNeverFetchesTheSettingFile) {
    PublishVersion2();
    auto client = Client();
    auto operation = client->Start(1);
    ASSERT_TRUE(client->RunToEnd(operation));
    EXPECT_EQ(operation->Status(), EOperationStatus::Succeed);
    EXPECT_EQ(server_->Requests().size(), 0u);
    const std::vector<std::string> expected = {"初始化资源包！", "获取最新的资源版本 !", "更新资源清单！",
                                               "创建补丁下载器！", "正在进入游戏..."};
    EXPECT_EQ(client->recorder().tips, expected);
    EXPECT_EQ(ApplicationConst::ResVer(), "1");
    EXPECT_FLOAT_EQ(client->window().Progress(), 1.0f);
    EXPECT_EQ(client->window().TipsText(), "正在进入游戏...");
}

// Keeps the analytics events it receives.
class CaptureReceiver : public AnalyticsReceiver {
public:
    void Receive(const std::vector<AnalyticsEvent>& batch) override {
        events.insert(events.end(), batch.begin(), batch.end());
    }
    std::vector<AnalyticsEvent> events;
};

TEST_F(PatchFlowTest, OnlineUpdateAsksDownloadsPersistsAndThenFindsNothingMore) {
    PublishVersion2();
    {
        ScopedLogCapture log;
        auto analytics = std::make_shared<CaptureReceiver>();
        Analytics::Instance().AddReceiver(analytics);
        EventTrackProxy::Instance()->IsEnableTrack = true;
        auto client = Client();
        auto operation = client->Start(2);
        const std::string offer = client->WaitForMessage();
        EXPECT_TRUE(offer.starts_with("有资源文件需要更新, 总计")) << offer;
        EXPECT_NE(offer.find("MB大小"), std::string::npos) << offer;
        EXPECT_EQ(client->recorder().Count("FoundUpdateFiles"), 1u);
        // The operation waits for the player.
        for (int i = 0; i < 120; ++i) client->Frame();
        EXPECT_FALSE(operation->IsDone());

        ASSERT_TRUE(client->window().ConfirmOldestMessage());
        ASSERT_TRUE(client->RunToEnd(operation)) << log->Text();
        EXPECT_EQ(operation->Status(), EOperationStatus::Succeed);
        EXPECT_EQ(ApplicationConst::ResVer(), "2");  // made permanent by the download
        EXPECT_EQ(ApplicationConst::AppVer(), "1.0.0");
        EXPECT_EQ(ScriptText(*client), kMainV2);
        EXPECT_TRUE(log->Contains("hostUrl:" + base_ + "/2")) << log->Text();
        EXPECT_TRUE(log->Contains("CheckNeedUpdate: App(local=1000, remote=1000), Res(local=1, remote=2)"))
            << log->Text();
        EXPECT_TRUE(client->VisibleMessages().empty());

        Analytics::Instance().Flush();
        ASSERT_EQ(analytics->events.size(), 1u);
        EXPECT_EQ(analytics->events[0].name, "update_start");
        EXPECT_EQ(analytics->events[0].properties,
                  nlohmann::json::parse(R"({"current_version": "1", "sever_version": "2"})"));
        EventTrackProxy::ResetForTests();
        Analytics::Instance().Reset();
    }
    // The download log names the fetched bundles; the local setting copy was written (no "appVer").
    size_t logs = 0;
    for (const auto& entry : fs::directory_iterator(data_.Path())) {
        if (entry.path().extension() != ".log") continue;
        ++logs;
        EXPECT_NE(ReadFile(entry.path().string()).find(".bundle\n"), std::string::npos);
    }
    EXPECT_EQ(logs, 1u);
    EXPECT_TRUE(fs::exists(FsmGetRemoteConfig::LocalSettingPath()) ||
                fs::exists(data_.Path() + "/base_setting.txt"));

    // Next start: the persisted version is current, nothing is downloaded.
    server_->ClearRequests();
    auto again = Client();
    auto operation = again->Start(2);
    ASSERT_TRUE(again->RunToEnd(operation));
    EXPECT_EQ(again->recorder().Count("FoundUpdateFiles"), 0u);
    EXPECT_EQ(RequestsFor(".bundle"), 0u);
    EXPECT_EQ(again->recorder().tips.back(), "正在进入游戏...");
    EXPECT_EQ(ScriptText(*again), kMainV2);
}

// Version 2 whose files are all in the cache already (unchanged ones, or a run that stopped after
// the last file but before saving the version): nothing is offered, and version 2 becomes permanent.
TEST_F(PatchFlowTest, NothingToDownloadGoesStraightToTheEndAndSavesTheVersion) {
    PublishVersion2(false);
    {
        ScopedLogCapture log;
        auto client = Client();
        auto operation = client->Start(2);
        ASSERT_TRUE(client->RunToEnd(operation)) << log->Text();
        EXPECT_EQ(client->recorder().Count("FoundUpdateFiles"), 0u);
        EXPECT_TRUE(log->Contains("Not found any download files !"));
        EXPECT_TRUE(log->Contains("package version 2 saved: all its files were in the cache")) << log->Text();
        EXPECT_EQ(client->recorder().tips.back(), "正在进入游戏...");
        EXPECT_EQ(ApplicationConst::ResVer(), "2");
    }
    // An offline start afterwards plays version 2.
    auto offline = Client();
    auto operation = offline->Start(1);
    ASSERT_TRUE(offline->RunToEnd(operation));
    EXPECT_EQ(ApplicationConst::ResVer(), "2");
}

// The platform answers with a fixed available storage (and an empty game configuration).
class StorageSdk : public PlatformSdkBackend {
public:
    explicit StorageSdk(std::int64_t storage) : storage_(storage) {}
    SdkCallResult CallStatic(std::string_view, std::string_view method,
                             const std::vector<SdkValue>&) override {
        if (method == "GetAvailableStorage") return {true, storage_, {}};
        return {true, std::string(), {}};
    }

private:
    std::int64_t storage_;
};

TEST_F(PatchFlowTest, StorageAbove1999IsEnough) {
    PublishVersion2();
    for (const auto& [storage, event] :
         {std::pair<std::int64_t, const char*>{2000, "FoundUpdateFiles"}, {1999, "DiskNotEnough"}}) {
        SCOPED_TRACE(storage);
        auto client = Client();
        PlatformSdk::SetBackend(std::make_shared<StorageSdk>(storage));
        SDKProxy::useSDK = true;
        auto operation = client->Start(2);
        client->WaitForMessage();
        EXPECT_EQ(client->recorder().events.back(), event);
        if (storage == 1999) {
            EXPECT_EQ(client->VisibleMessages().front(), "存储空间不足，请释放空间后重新进入游戏。");
            client->window().ConfirmOldestMessage();
            EXPECT_TRUE(Application::Current().IsQuitRequested());
        }
        PlatformSdk::Reset();
    }
}

// Each failure waits in its message box; confirming re-enters the failed state from its start, and
// the flow then ends in the game with the new content.
TEST_F(PatchFlowTest, EachFailureWaitsForItsRetryAndTheFlowThenCompletes) {
    struct Case {
        const char* fault;
        const char* event;
        const char* message;
        const char* tips;
        int failures;  // the package tries the main and then the fallback address of a file
    };
    const Case cases[] = {
        {"fail:*base_setting.txt:2", "GetRemoteConfigFailed", "获取服务器配置失败 !", "获取服务器配置!", 2},
        {"fail:*Sample.version*:2", "PackageVersionUpdateFailed", "资源版本更新失败,请检查网络状态.",
         "获取最新的资源版本 !", 1},
        {"fail:*Sample_2.manifest*:2", "PatchManifestUpdateFailed", "补丁清单更新失败, 请检查网络状态.",
         "更新资源清单！", 1},
    };
    PublishVersion2();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir data;
        server_->ClearFaults();
        std::string error;
        ASSERT_TRUE(server_->AddFault(c.fault, error)) << error;
        UpdateClient client(data.Path(), builtin_.Path(), settings_);
        auto operation = client.Start(2);
        for (int i = 0; i < c.failures; ++i) {
            EXPECT_EQ(client.WaitForMessage(), c.message);
            EXPECT_EQ(client.recorder().events.back(), c.event);
            ASSERT_TRUE(client.window().ConfirmOldestMessage());
        }
        EXPECT_EQ(client.WaitForMessage().substr(0, 12), std::string("有资源文件需要更新").substr(0, 12));
        EXPECT_EQ(std::count(client.recorder().tips.begin(), client.recorder().tips.end(), c.tips),
                  c.failures + 1);
        ASSERT_TRUE(client.window().ConfirmOldestMessage());
        ASSERT_TRUE(client.RunToEnd(operation));
        EXPECT_EQ(ScriptText(client), kMainV2);
    }
}

// A bundle that fails every attempt of the downloader ends the download with its box; confirming it
// creates a new downloader for what is still missing. A second box confirmed after the first (two
// failure notices) is ignored, so only one downloader ever runs.
TEST_F(PatchFlowTest, FailedFilesOfferOneRetryAndTheCacheEndsCorrect) {
    PublishVersion2();
    std::string error;
    ASSERT_TRUE(server_->AddFault("fail:*.bundle:4", error)) << error;
    ScopedLogCapture log;
    auto client = Client();
    auto operation = client->Start(2);
    client->WaitForMessage();
    ASSERT_TRUE(client->window().ConfirmOldestMessage());  // begin the download
    const std::string failure = client->WaitForMessage(60);
    EXPECT_TRUE(failure.starts_with("资源文件下载失败 : ")) << failure << log->Text();
    EXPECT_NE(failure.find(".bundle"), std::string::npos);
    // The final failure of the file is logged once, by the downloader's owner.
    const std::vector<LogEntry> entries = log->Entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const LogEntry& e) {
                                return e.level == LogLevel::Error && e.message.starts_with("download of ");
                            }),
              1)
        << log->Text();
    PatchEventDefine::WebFileDownloadFailed::SendEventMessage("other.bundle", "HTTP status 500");
    ASSERT_EQ(client->VisibleMessages().size(), 2u);
    ASSERT_TRUE(client->window().ConfirmOldestMessage());
    for (int i = 0; i < 12; ++i) client->Frame();  // past the click debounce, before the new offer
    ASSERT_TRUE(client->window().ConfirmOldestMessage());
    EXPECT_TRUE(log->Contains("UserTryDownloadWebFiles ignored")) << log->Text();

    client->WaitForMessage(60);  // the new downloader's offer
    ASSERT_TRUE(client->window().ConfirmOldestMessage());
    ASSERT_TRUE(client->RunToEnd(operation, 60)) << log->Text();
    EXPECT_EQ(ScriptText(*client), kMainV2);
}

// Faults the downloader recovers from by itself (a body cut short, a flipped byte) never reach the
// player, and the cache holds only verified files.
TEST_F(PatchFlowTest, CutAndCorruptBundlesAreFetchedAgainByTheDownloader) {
    PublishVersion2();
    for (const char* fault : {"cut:*.bundle:64", "corrupt:*.bundle"}) {
        SCOPED_TRACE(fault);
        TempDir data;
        server_->ClearFaults();
        std::string error;
        ASSERT_TRUE(server_->AddFault(fault, error)) << error;
        UpdateClient client(data.Path(), builtin_.Path(), settings_);
        auto operation = client.Start(2);
        client.WaitForMessage();
        ASSERT_TRUE(client.window().ConfirmOldestMessage());
        ASSERT_TRUE(client.RunToEnd(operation));
        EXPECT_EQ(client.recorder().Count("WebFileDownloadFailed"), 0u);
        EXPECT_EQ(ScriptText(client), kMainV2);
    }
}

TEST_F(PatchFlowTest, ServerStoppedDuringTheUpdateThenBackAgain) {
    PublishVersion2();
    TempDir root;
    DevServer server(serverRoot_->Path());
    std::string error;
    ASSERT_TRUE(server.Start(0, error)) << error;
    const int port = server.Port();
    // The flow talks to this server only.
    settings_ = WriteSettings(root.Path(), server.BaseUrl() + "/" + name_ + "/");
    WriteSetting(
        {{"apk_version", "1.0.0"}, {"res_version", "2"}, {"cdn_path", server.BaseUrl() + "/" + name_}});

    auto client = Client();
    auto operation = client->Start(2);
    client->WaitForMessage();
    server.Stop();
    ASSERT_TRUE(client->window().ConfirmOldestMessage());
    const std::string failure = client->WaitForMessage(60);
    EXPECT_TRUE(failure.starts_with("资源文件下载失败 : ")) << failure;
    ASSERT_TRUE(server.Start(port, error)) << error;
    while (client->window().ConfirmOldestMessage()) {
    }
    client->WaitForMessage();
    ASSERT_TRUE(client->window().ConfirmOldestMessage());
    ASSERT_TRUE(client->RunToEnd(operation));
    EXPECT_EQ(ScriptText(*client), kMainV2);
}

// Setting files the flow cannot use end in the retry box, never in a stuck state; once the file is
// fixed, the retry goes on.
TEST_F(PatchFlowTest, UnusableSettingFilesOfferTheRetry) {
    PublishVersion2();
    const std::string good = ReadFile(repo_ + "/base_setting.txt");
    const std::string bodies[] = {
        "not json",
        R"({"Android": {"apk_version": "1.0.0"}})",
        nlohmann::json{{"Android",
                        {{"isDebug", "false"},
                         {"apk_version", "1.0.0"},
                         {"res_version", "2"},
                         {"download_apk_path", ""},
                         {"cdn_path", "http://content.example.com/x"}}}}
            .dump(),
        // Hostile answers well under the body limit: deep nesting (it used to be copied and printed
        // recursively), numbers out of range, members of the wrong kind.
        "{\"Android\": " + std::string(40000, '[') + std::string(40000, ']') + "}",
        R"({"Android": {"isDebug": "false", "apk_version": 1e999}})",
        R"({"Android": {"isDebug": "false", "apk_version": {"a": [1]}, "res_version": "2",
            "download_apk_path": "", "cdn_path": "x"}})",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 80));
        TempDir data;
        WriteFile(repo_ + "/base_setting.txt", body);
        UpdateClient client(data.Path(), builtin_.Path(), settings_);
        auto operation = client.Start(2);
        EXPECT_EQ(client.WaitForMessage(), "获取服务器配置失败 !");
        WriteFile(repo_ + "/base_setting.txt", good);
        ASSERT_TRUE(client.window().ConfirmOldestMessage());
        EXPECT_EQ(client.WaitForMessage().substr(0, 12), std::string("有资源文件需要更新").substr(0, 12));
    }
}

// A damaged local copy of the setting file does not block the update: the remote file, once
// validated, takes its place.
TEST_F(PatchFlowTest, ADamagedLocalSettingCopyIsReplacedByTheRemoteOne) {
    PublishVersion2();
    ScopedLogCapture log;
    auto client = Client();
    WriteFile(FsmGetRemoteConfig::LocalSettingPath(), "{\"Android\": {\"apk_version\": ");
    auto operation = client->Start(2);
    EXPECT_EQ(client->WaitForMessage().substr(0, 12), std::string("有资源文件需要更新").substr(0, 12));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "the local copy cannot be read")) << log->Text();
    std::string error;
    nlohmann::json copy;
    EXPECT_TRUE(ReadJson(ReadFile(FsmGetRemoteConfig::LocalSettingPath()), "copy", copy, error)) << error;
    EXPECT_EQ(copy["Android"]["res_version"], "2");
}

TEST_F(PatchFlowTest, UserEventsThatWereNotOfferedAreIgnored) {
    PublishVersion2();
    ScopedLogCapture log;
    auto client = Client();
    auto operation = client->Start(2);
    client->WaitForMessage();
    UserEventDefine::UserTryInitialize::SendEventMessage();
    EXPECT_EQ(operation->Machine().CurrentNode(), "FsmCreatePackageDownloader");
    EXPECT_TRUE(log->Contains("UserTryInitialize ignored")) << log->Text();
    EXPECT_EQ(client->recorder().Count("PatchStatesChange"), 5u);
}

}  // namespace
}  // namespace tessary::test
