// The sample game fetching its world maps (tag "map", not built in) in the background after entering
// the game, as processes: tessary-client against tessary-serve with the sample's version 1 built in and
// published. The maps must arrive whatever the faults, be recorded once, and never be fetched twice.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "platform/app/TempFolder.h"

namespace tessary::test {
namespace {

namespace fs = std::filesystem;

const std::string kSource = TESSARY_SOURCE_DIR;

size_t Count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// Map bundles the server's request log shows as sent whole (a 200 answer).
size_t MapBundlesServed(const std::string& serverLog) {
    size_t n = 0, start = 0;
    while (start < serverLog.size()) {
        const size_t end = std::min(serverLog.find('\n', start), serverLog.size());
        const std::string line = serverLog.substr(start, end - start);
        n += line.find("/1/map_") != std::string::npos && line.find("-> 200 (") != std::string::npos ? 1 : 0;
        start = end + 1;
    }
    return n;
}

class BackgroundDownloadEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path log = temp_.path() / "pack.txt";
        ASSERT_EQ(Wait(Spawn(kPack,
                             {"--config", kSource + "/sample/pack.json", "--out", Repo(), "--version", "1",
                              "--builtin", Builtin()},
                             log)),
                  0)
            << ReadFile(log);
    }
    void TearDown() override {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            Wait(server_);
        }
    }
    std::string Repo() const { return (temp_.path() / "repo").string(); }
    std::string Builtin() const { return (temp_.path() / "builtin").string(); }
    std::string Data() const { return (temp_.path() / "data").string(); }
    std::string Flag() const { return ReadFile(temp_.path() / "data/download_complete.flag"); }
    std::string ServerLog() const { return ReadFile(temp_.path() / "serve.txt"); }

    bool StartServer(const std::vector<std::string>& faults) {
        std::vector<std::string> args = {"--repo", Repo(), "--port", "0", "--verbose"};
        for (const std::string& f : faults) {
            args.push_back("--fault");
            args.push_back(f);
        }
        server_ = Spawn(kServe, args, temp_.path() / "serve.txt");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = ServerLog();
            const size_t at = text.find("listening on 127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                base_ = "http://127.0.0.1:" + std::to_string(std::stoi(text.substr(at + 23)));
                std::ofstream(Repo() + "/base_setting.txt", std::ios::binary | std::ios::trunc)
                    << R"({"Android": {"isDebug": "false", "apk_version": "1.0.0", "res_version": "1", )"
                    << R"("download_apk_path": "", "cdn_path": ")" << base_
                    << R"(", "audit_path": "", "audit_res": ""}})";
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Starts a client run online until the game is entered and its downloads ended; its output file.
    fs::path StartClient(pid_t& pid, const std::string& network = "wifi") {
        const fs::path out = temp_.path() / ("client-" + std::to_string(runs_++) + ".txt");
        pid = Spawn(kClient,
                    {"--data-dir", Data(), "--builtin-dir", Builtin(), "--play-mode", "2", "--auto-confirm",
                     "--until-downloaded", "--exit-on-script-error", "--seconds", "90", "--network", network,
                     "--set", "/repository/development=" + base_ + "/"},
                    out);
        return out;
    }
    std::string RunClient(const std::string& network = "wifi") {
        pid_t pid = -1;
        const fs::path out = StartClient(pid, network);
        EXPECT_EQ(Wait(pid), 0);
        return ReadFile(out);
    }

    TempFolder temp_;
    pid_t server_ = -1;
    int runs_ = 0;
    std::string base_;
};

// Every attempt of the first two downloaders at one of the maps answers 500 (four each); the third
// downloader gets it.
TEST_F(BackgroundDownloadEndToEndTest, FailingTwiceThenServedRecordsTheTagOnce) {
    ASSERT_TRUE(StartServer({"fail:1/map_World1_*.bundle:8"}));
    const std::string output = RunClient();
    EXPECT_NE(output.find("maps: fetching 3 files"), std::string::npos) << output;
    EXPECT_NE(output.find("maps: the game goes on while the maps download"), std::string::npos) << output;
    EXPECT_EQ(Count(output, "后台下载失败，错误信息："), 2u) << output;
    EXPECT_EQ(Count(output, "开始重试下载"), 2u) << output;
    EXPECT_EQ(Count(output, "后台下载完成！"), 1u) << output;
    EXPECT_EQ(Count(output, "maps: first download failed, retrying"), 1u) << output;
    EXPECT_EQ(Flag(), "Base;map");

    // The next run finds the maps on the device and the record unchanged.
    const std::string again = RunClient();
    EXPECT_NE(again.find("maps: no map files to download"), std::string::npos) << again;
    EXPECT_EQ(Flag(), "Base;map");
    EXPECT_EQ(MapBundlesServed(ServerLog()), 3u) << ServerLog();
}

// The sample waits for Wi-Fi: on mobile data or without a network it fetches nothing.
TEST_F(BackgroundDownloadEndToEndTest, SampleWaitsForWifi) {
    ASSERT_TRUE(StartServer({}));
    EXPECT_NE(RunClient("mobile").find(") wait for Wi-Fi"), std::string::npos);
    EXPECT_NE(RunClient("none").find("maps: 3 files missing; no network, the download waits"),
              std::string::npos);
    EXPECT_EQ(Count(ServerLog(), "/1/map_"), 0u) << ServerLog();
    EXPECT_EQ(Flag(), "Base") << "the start-up default only";
}

// The client is killed as soon as its download ended, before or just after the tags were recorded:
// the record is whole either way, and the next run records the tag without fetching anything again.
TEST_F(BackgroundDownloadEndToEndTest, KilledAfterTheDownloadLosesNothing) {
    ASSERT_TRUE(StartServer({}));
    pid_t pid = -1;
    const fs::path out = StartClient(pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadFile(out).find("maps: first download finished") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    EXPECT_EQ(Wait(pid), 128 + SIGKILL);
    // The record is the start-up default when the kill came first, else it names the tag.
    const std::string record = Flag();
    EXPECT_TRUE(record == "Base" || record == "Base;map") << record;
    EXPECT_EQ(MapBundlesServed(ServerLog()), 3u) << ServerLog();

    const std::string again = RunClient();
    EXPECT_EQ(Flag(), "Base;map");
    EXPECT_NE(again.find("maps: no map files to download"), std::string::npos) << again;
    EXPECT_EQ(Count(ServerLog(), "/1/map_"), 3u) << ServerLog();
    EXPECT_EQ(again.find("[error]"), std::string::npos) << again;
}

}  // namespace
}  // namespace tessary::test
