// [update] content fetched while playing: the scripts ask what is missing and download tags in the
// background or behind the update window, against a loopback repository with injected faults. The
// client is online (play mode 2) with version 1 built in; tags "Sound" (one bundle) and "map" (two
// bundles) are not built in.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "UpdateFixture.h"
#include "platform/log/LogSinks.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/script/LuaEnv.h"
#include "platform/web/DevServer.h"
#include "update/PlayWhileDownload.h"
#include "update/UserEventDefine.h"

namespace tessary::test {
namespace {

namespace fs = std::filesystem;
using testing::Pack;
using testing::ReadFile;
using testing::WriteFile;

// What the scripts' callbacks can ask the test: how many update windows are alive, and a copy of the
// data folder as a killed process would leave it.
struct TestProbe {
    static inline std::string dataFolder;
    static inline std::string snapshotFolder;
    static int LiveWindows() {
        int count = 0;
        for (PatchWindow* w : World::Current()->FindObjectsOfType<PatchWindow>(true)) {
            count += w->IsPendingDestroy() || w->sceneObject()->IsPendingDestroy() ? 0 : 1;
        }
        return count;
    }
    static void Snapshot() {
        fs::remove_all(snapshotFolder);
        fs::copy(dataFolder, snapshotFolder, fs::copy_options::recursive);
    }
};

// Each request records its calls in `events` as "<label>:callback", "<label>:over:true", ...; the
// functions are keys of a weak table, so HeldCount() says how many are still referenced by the native
// side once the script dropped them.
constexpr const char* kScript = R"(
events = {}
local held = setmetatable({}, {__mode = "k"})
local function track(f) held[f] = true return f end
function Request(background, tags, label)
    native.PlayWhileDownload.CheckPlayWhileDownload(background, tags,
        track(function()
            events[#events + 1] = label .. ":callback:windows=" .. native.TestProbe.LiveWindows()
        end),
        track(function(ok)
            events[#events + 1] = label .. ":over:" .. tostring(ok)
            if snapshotOnOver then native.TestProbe.Snapshot() end
        end),
        track(function(tc, cc, tb, cb)
            if cb == tb then events[#events + 1] = label .. ":progress:all" end
        end))
end
function HeldCount()
    collectgarbage("collect")
    collectgarbage("collect")
    local n = 0
    for _ in pairs(held) do n = n + 1 end
    return n
end
)";

class PlayWhileDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        serverRoot_ = new TempDir();
        server_ = new DevServer(serverRoot_->Path());
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
        RegisterTypesOnce();
        ClassRegistry::Instance().Register<TestProbe>("TestProbe", [](ClassBuilder<TestProbe>& c) {
            c.StaticMethod("LiveWindows", &TestProbe::LiveWindows);
            c.StaticMethod("Snapshot", &TestProbe::Snapshot);
        });
    }
    static void TearDownTestSuite() {
        delete server_;
        delete serverRoot_;
    }

    void SetUp() override {
        name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        repo_ = serverRoot_->Path() + "/" + name_;
        base_ = server_->BaseUrl() + "/" + name_;
        const std::string config = testing::MakeContent(src_.Path());
        nlohmann::json pack = nlohmann::json::parse(ReadFile(config));
        pack["bundles"].push_back(
            {{"name", "map"}, {"folders", {"Assets/Build/Map"}}, {"tags", {"map"}}, {"pack", "perFile"}});
        WriteFile(config, pack.dump(2));
        WriteFile(src_ / "Assets/Build/Map/North.json", R"({"cells": [1, 2, 3]})");
        WriteFile(src_ / "Assets/Build/Map/South.json", R"({"cells": [4, 5, 6, 7]})");
        Pack(config, repo_, "1", builtin_.Path());
        WriteFile(repo_ + "/base_setting.txt", nlohmann::json{{"Android",
                                                               {{"isDebug", "false"},
                                                                {"apk_version", "1.0.0"},
                                                                {"res_version", "1"},
                                                                {"download_apk_path", ""},
                                                                {"cdn_path", base_},
                                                                {"audit_path", ""},
                                                                {"audit_res", ""}}}}
                                                   .dump());
        settings_ = WriteSettings(settingsDir_.Path(), base_ + "/");
        server_->ClearFaults();
        server_->ClearRequests();
        TestProbe::dataFolder = data_.Path();
    }
    void TearDown() override { server_->ClearFaults(); }

    // A client whose start-up update ran (nothing to update), with the scripts' helpers loaded.
    void StartClient(const std::string& dataFolder) {
        env_.reset();
        client_.reset();
        client_ = std::make_unique<UpdateClient>(dataFolder, builtin_.Path(), settings_);
        client_->world().CreateObject("UIRoot")->SetTag("UITag");
        auto operation = client_->Start(2);
        ASSERT_TRUE(client_->RunToEnd(operation));
        env_ = std::make_unique<LuaEnv>();
        ASSERT_TRUE(env_->DoString(kScript).ok);
        server_->ClearRequests();
    }
    void Run(const std::string& code) { ASSERT_TRUE(env_->DoString(code).ok) << code; }
    std::vector<std::string> Events() {
        return env_->GetGlobal<std::vector<std::string>>("events").value_or(std::vector<std::string>{});
    }
    int HeldCount() {
        EXPECT_TRUE(env_->DoString("heldCount = HeldCount()").ok);
        return env_->GetGlobal<int>("heldCount").value_or(-1);
    }
    bool RunUntilIdle(double seconds = 60) {
        return client_->RunUntil([] { return PlayWhileDownload::RunningRequestCount() == 0; }, seconds);
    }
    std::string Flag(const std::string& folder) { return ReadFile(folder + "/download_complete.flag"); }
    size_t BundleRequests(const std::string& prefix, int status = 0) {
        size_t n = 0;
        for (const auto& r : server_->Requests()) {
            n += r.path.starts_with(name_ + "/" + prefix) && (status == 0 || r.status == status) ? 1 : 0;
        }
        return n;
    }
    uint64_t BundleBytes(const std::string& prefix) {
        uint64_t bytes = 0;
        for (const auto& e : fs::directory_iterator(repo_ + "/1")) {
            if (e.path().filename().string().starts_with(prefix)) bytes += fs::file_size(e.path());
        }
        return bytes;
    }

    static TempDir* serverRoot_;
    static DevServer* server_;
    TempDir src_, builtin_, data_, settingsDir_;
    std::string name_, repo_, base_, settings_;
    std::unique_ptr<UpdateClient> client_;
    std::unique_ptr<LuaEnv> env_;
};

TempDir* PlayWhileDownloadTest::serverRoot_ = nullptr;
DevServer* PlayWhileDownloadTest::server_ = nullptr;

TEST_F(PlayWhileDownloadTest, QueriesSayWhatIsMissingAndStartNothing) {
    StartClient(data_.Path());
    Run("mapMissing = native.PlayWhileDownload.HasDownloadFileOfTag({'map'})\n"
        "baseMissing = native.PlayWhileDownload.HasDownloadFileOfTag({'Base'})\n"
        "local need, tags = native.PlayWhileDownload.IsNeedDownload('Build/Sound/click.ogg')\n"
        "assert(need == true and tags[1] == 'Sound' and #tags == 1)\n"
        "need, tags = native.PlayWhileDownload.IsNeedDownload('Build/BuildDepend/UI/LoginPanel.prefab')\n"
        "assert(need == false and tags[1] == 'Base')\n"
        "for _, location in ipairs({'', 'Build/NoSuchFile.txt'}) do\n"
        "  need, tags = native.PlayWhileDownload.IsNeedDownload(location)\n"
        "  assert(need == false and tags == nil, location)\n"
        "end\n"
        "assert(select(1, native.PlayWhileDownload.IsNeedDownload(nil)) == false)\n"
        "assert(not pcall(native.PlayWhileDownload.IsNeedDownload, {}))");
    EXPECT_EQ(env_->GetGlobal<std::string>("mapMissing"), "2;" + std::to_string(BundleBytes("map_")));
    EXPECT_EQ(env_->GetGlobal<std::string>("baseMissing"), "");
    EXPECT_EQ(BundleRequests("1/"), 0u);
    EXPECT_EQ(PlayWhileDownload::RunningRequestCount(), 0);

    // The network type follows the platform's reachability.
    const std::pair<NetworkReachability, int> kinds[] = {
        {NetworkReachability::NotReachable, 0},
        {NetworkReachability::ReachableViaCarrierDataNetwork, 1},
        {NetworkReachability::ReachableViaLocalAreaNetwork, 2}};
    for (const auto& [reachability, type] : kinds) {
        Application::Current().SetInternetReachability(reachability);
        Run("networkType = native.PlayWhileDownload.GetNetWorkType()\n"
            "isWifi = native.PlayWhileDownload.IsWifi()");
        EXPECT_EQ(env_->GetGlobal<int>("networkType"), type);
        EXPECT_EQ(env_->GetGlobal<bool>("isWifi"), type == 2);
    }
}

// The first downloader fails (every attempt of the bundle answers 500), so does the second; the third
// succeeds. callback comes first, downOver hears only the first end, the waits are 2 s then 4 s of
// real time, and the tag is recorded once.
TEST_F(PlayWhileDownloadTest, BackgroundFailsTwiceThenSucceedsAfterGrowingWaits) {
    StartClient(data_.Path());
    std::string error;
    ASSERT_TRUE(server_->AddFault("fail:*/1/sound_*.bundle:8", error)) << error;
    ScopedLogCapture log;
    Run("Request(true, {'Sound'}, 'bg')");
    EXPECT_EQ(Events(), std::vector<std::string>{"bg:callback:windows=1"});
    EXPECT_EQ(PlayWhileDownload::_downloadInfo().cacheTags, std::vector<std::string>{"Sound"});

    std::vector<double> failedAt, retriedAt;
    const auto count = [&](const char* text) {
        size_t n = 0;
        for (const LogEntry& e : log->Entries()) n += e.message.find(text) != std::string::npos ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(client_->RunUntil(
        [&] {
            const double now = client_->world().time().unscaledTime();
            if (count("后台下载失败，错误信息：") > failedAt.size()) failedAt.push_back(now);
            if (count("开始重试下载") > retriedAt.size()) retriedAt.push_back(now);
            return PlayWhileDownload::RunningRequestCount() == 0;
        },
        90))
        << log->Text();
    ASSERT_EQ(failedAt.size(), 2u) << log->Text();
    ASSERT_EQ(retriedAt.size(), 2u) << log->Text();
    EXPECT_NEAR(retriedAt[0] - failedAt[0], 2.0, 0.1);
    EXPECT_NEAR(retriedAt[1] - failedAt[1], 4.0, 0.1);
    EXPECT_EQ(count("后台下载完成！"), 1u);
    EXPECT_EQ(Events(), (std::vector<std::string>{"bg:callback:windows=1", "bg:over:false"}));
    EXPECT_EQ(Flag(data_.Path()), "Base;Sound");
    EXPECT_EQ(BundleRequests("1/sound_", 200), 1u);
    EXPECT_TRUE(PlayWhileDownload::_downloadInfo().cacheTags.empty());
    EXPECT_EQ(HeldCount(), 0);
}

// An older request that ends while a newer one runs records its own tags and leaves the newer one
// current; the newer one then records its own. A second request for tags that are complete by now
// finds nothing and calls back at once.
TEST_F(PlayWhileDownloadTest, EachRequestKeepsItsOwnRecord) {
    StartClient(data_.Path());
    std::string error;
    ASSERT_TRUE(server_->AddFault("stall:*/1/map_*.bundle:1.5:2", error)) << error;
    Run("Request(true, {'Sound'}, 'sound')\nRequest(true, {'map'}, 'map')");
    EXPECT_EQ(PlayWhileDownload::RunningRequestCount(), 2);
    ASSERT_TRUE(client_->RunUntil([&] { return PlayWhileDownload::RunningRequestCount() == 1; }));
    EXPECT_EQ(Flag(data_.Path()), "Base;Sound");
    EXPECT_EQ(PlayWhileDownload::_downloadInfo().cacheTags, std::vector<std::string>{"map"});
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Flag(data_.Path()), "Base;Sound;map");
    EXPECT_EQ(Events(), (std::vector<std::string>{"sound:callback:windows=1", "map:callback:windows=1",
                                                  "sound:progress:all", "sound:over:true", "map:progress:all",
                                                  "map:over:true"}));

    Run("events = {}\nRequest(true, {'map'}, 'again')");
    EXPECT_EQ(Events(), std::vector<std::string>{"again:callback:windows=1"});
    EXPECT_EQ(PlayWhileDownload::RunningRequestCount(), 0);
    EXPECT_EQ(HeldCount(), 0);
}

// A failed retry whose files reach the cache meanwhile (here through a newer request) ends as a
// success: the tags are recorded and the request is over, without another download.
TEST_F(PlayWhileDownloadTest, RetryWithNothingLeftFinishesAsSuccess) {
    StartClient(data_.Path());
    std::string error;
    ASSERT_TRUE(server_->AddFault("fail:*/1/sound_*.bundle:4", error)) << error;
    ScopedLogCapture log;
    Run("Request(true, {'Sound'}, 'first')");
    ASSERT_TRUE(client_->RunUntil([&] { return log->Contains("后台下载失败，错误信息："); }));
    // The newer request downloads during the first one's 2 s wait: the clock stands still until it
    // is done (its transfer takes wall time, which a loaded machine stretches past 2 s of frames).
    Run("Request(true, {'Sound'}, 'second')");
    ASSERT_TRUE(client_->RunUntil([] { return PlayWhileDownload::RunningRequestCount() == 1; }, 30, 0))
        << log->Text();
    EXPECT_EQ(Flag(data_.Path()), "Base;Sound");
    ASSERT_TRUE(RunUntilIdle()) << log->Text();
    EXPECT_FALSE(log->Contains("开始重试下载")) << log->Text();
    EXPECT_EQ(Flag(data_.Path()), "Base;Sound");
    EXPECT_EQ(BundleRequests("1/sound_", 200), 1u);
    EXPECT_EQ(HeldCount(), 0);
}

// Behind its own update window: a file fails, the window offers the retry; the retry is taken only
// from that failure (a confirm sent before it is ignored), a new downloader succeeds, the window is
// gone when callback runs.
TEST_F(PlayWhileDownloadTest, ForegroundRetriesThroughItsWindowAndCallsBackWithoutIt) {
    StartClient(data_.Path());
    std::string error;
    ASSERT_TRUE(server_->AddFault("fail:*/1/map_*.bundle:4", error)) << error;
    ScopedLogCapture log;
    Run("Request(false, {'map'}, 'fg')");
    PatchWindow* panel = nullptr;
    if (SceneObject* o = PlayWhileDownload::_downloadInfo().downloadPanel.TryGet())
        panel = o->GetComponent<PatchWindow>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(TestProbe::LiveWindows(), 2);  // the fixture's and the download's
    UserEventDefine::UserTryDownloadWebFiles::SendEventMessage();
    EXPECT_TRUE(log->Contains("UserTryDownloadWebFiles ignored")) << log->Text();

    const Handle<PatchWindow> window(panel);
    ASSERT_TRUE(client_->RunUntil([&] {
        if (!window.TryGet()) return false;
        for (const auto& box : window.TryGet()->MessageBoxes()) {
            if (box->ActiveSelf() && box->Content().starts_with("资源文件下载失败 : ")) return true;
        }
        return false;
    }));
    for (const std::string& e : Events()) EXPECT_EQ(e.find("callback"), std::string::npos) << e;
    ASSERT_TRUE(
        client_->RunUntil([&] { return window.TryGet() && window.TryGet()->ConfirmOldestMessage(); }));
    ASSERT_TRUE(RunUntilIdle()) << log->Text();
    EXPECT_TRUE(log->Contains("显示下载失败，错误信息：")) << log->Text();
    EXPECT_TRUE(log->Contains("开始重试下载"));
    EXPECT_EQ(Events(), (std::vector<std::string>{"fg:over:false", "fg:callback:windows=1"}));
    EXPECT_TRUE(window.IsNull());
    EXPECT_EQ(Flag(data_.Path()), "Base;map");
    EXPECT_EQ(HeldCount(), 0);
}

// The process dies right after the download, before the tags are recorded: the data folder as it was
// at that moment keeps an intact record without the tag, and the next run downloads nothing and
// records the tag.
TEST_F(PlayWhileDownloadTest, KilledBetweenDownloadAndRecordLosesNothing) {
    TempDir snapshot;
    TestProbe::snapshotFolder = snapshot / "data";
    StartClient(data_.Path());
    Run("snapshotOnOver = true\nRequest(true, {'map'}, 'first')");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Events(), (std::vector<std::string>{"first:callback:windows=1", "first:progress:all",
                                                  "first:over:true"}));
    // Nothing recorded the tag yet: the record holds the start-up default only.
    EXPECT_EQ(Flag(TestProbe::snapshotFolder), "Base");
    EXPECT_EQ(BundleRequests("1/map_", 200), 2u);

    server_->ClearRequests();
    StartClient(TestProbe::snapshotFolder);
    Run("missing = native.PlayWhileDownload.HasDownloadFileOfTag({'map'})\nRequest(true, {'map'}, 'rerun')");
    EXPECT_EQ(env_->GetGlobal<std::string>("missing"), "");
    EXPECT_EQ(Events(), std::vector<std::string>{"rerun:callback:windows=1"});
    EXPECT_EQ(Flag(TestProbe::snapshotFolder), "Base;map");
    EXPECT_EQ(BundleRequests("1/map_"), 0u);
}

TEST(PlayWhileDownloadOfflineTest, WithoutAPackageServiceTheCallbackRunsAtOnce) {
    RegisterTypesOnce();
    LuaEnv env;
    ScopedLogCapture log;
    ASSERT_TRUE(env.DoString("calls = 0\n"
                             "native.PlayWhileDownload.CheckPlayWhileDownload(false, {'map'},"
                             " function() calls = calls + 1 end, nil, nil)\n"
                             "assert(native.PlayWhileDownload.HasDownloadFileOfTag({'map'}) == '')")
                    .ok);
    EXPECT_EQ(env.GetGlobal<int>("calls"), 1);
    EXPECT_TRUE(log->Contains("not initialised")) << log->Text();
    EXPECT_EQ(PlayWhileDownload::RunningRequestCount(), 0);
}

}  // namespace
}  // namespace tessary::test
