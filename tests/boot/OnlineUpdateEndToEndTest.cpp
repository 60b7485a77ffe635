// tessary-client updating online from tessary-serve, as processes: version 1 built in, version 2 (a
// changed script) in the repository, faults injected by the server. Every run must end in the game with
// version 2, and an offline run afterwards must find version 2 complete in the cache.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "platform/app/TempFolder.h"

namespace tessary::test {
namespace {

namespace fs = std::filesystem;

const std::string kSource = TESSARY_SOURCE_DIR;
constexpr const char* kVersion2Line = "App/Main of content version 2";

size_t Count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

class OnlineUpdateEndToEndTest : public ::testing::Test {
protected:
    // Version 1 built in, version 2 in the repository (shared by the cases; the server is per case).
    static void SetUpTestSuite() {
        content_ = new TempFolder();
        const fs::path v2 = content_->path() / "v2";
        fs::create_directories(v2);
        for (const char* part : {"content", "scenes", "pack.json"}) {
            fs::copy(kSource + "/sample/" + part, v2 / part, fs::copy_options::recursive);
        }
        const fs::path main = v2 / "content/Assets/LuaAssets/App/Main.lua";
        const std::string script = ReadFile(main);
        std::ofstream(main, std::ios::binary | std::ios::trunc) << "print(\"" << kVersion2Line << "\")\n"
                                                                << script;
        const std::string pack = kPack;
        const fs::path log = content_->path() / "pack.txt";
        ASSERT_EQ(Wait(Spawn(pack,
                             {"--config", kSource + "/sample/pack.json", "--out", Repo(), "--version", "1",
                              "--builtin", Builtin()},
                             log)),
                  0)
            << ReadFile(log);
        ASSERT_EQ(
            Wait(Spawn(pack, {"--config", (v2 / "pack.json").string(), "--out", Repo(), "--version", "2"},
                       log)),
            0)
            << ReadFile(log);
    }
    static void TearDownTestSuite() {
        delete content_;
        content_ = nullptr;
    }
    static std::string Repo() { return (content_->path() / "repo").string(); }
    static std::string Builtin() { return (content_->path() / "builtin").string(); }

    void TearDown() override { StopServer(); }

    // Starts tessary-serve with the faults; the setting file names its address. False when it did not start.
    bool StartServer(const std::vector<std::string>& faults, int port = 0) {
        std::vector<std::string> args = {"--repo", Repo(), "--port", std::to_string(port)};
        for (const std::string& f : faults) {
            args.push_back("--fault");
            args.push_back(f);
        }
        const fs::path out = temp_.path() / "serve.txt";
        server_ = Spawn(kServe, args, out);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = ReadFile(out);
            const size_t at = text.find("listening on 127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                port_ = std::stoi(text.substr(at + 23));
                base_ = "http://127.0.0.1:" + std::to_string(port_);
                std::ofstream(Repo() + "/base_setting.txt", std::ios::binary | std::ios::trunc)
                    << R"({"Android": {"isDebug": "false", "apk_version": "1.0.0", "res_version": "2", )"
                    << R"("download_apk_path": "", "cdn_path": ")" << base_
                    << R"(", "audit_path": "", "audit_res": ""}})";
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void StopServer() {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        Wait(server_);
        server_ = -1;
    }
    // A client run in `playMode` (real-time pacing) until the game is entered, at most `seconds`;
    // returns its output.
    std::string RunClient(int playMode, double seconds, pid_t* running = nullptr) {
        const fs::path out = temp_.path() / ("client-" + std::to_string(runs_++) + ".txt");
        const pid_t pid =
            Spawn(kClient,
                  {"--data-dir", (temp_.path() / "data").string(), "--builtin-dir", Builtin(), "--play-mode",
                   std::to_string(playMode), "--auto-confirm", "--until-entered", "--exit-on-script-error",
                   "--seconds", std::to_string(seconds), "--set", "/repository/development=" + base_ + "/"},
                  out);
        if (running) {
            *running = pid;
            return out.string();
        }
        EXPECT_EQ(Wait(pid), 0);
        return ReadFile(out);
    }
    void ExpectVersion2(const std::string& output) {
        EXPECT_NE(output.find(kVersion2Line), std::string::npos) << output;
        EXPECT_NE(output.find("Main.Start(): the game scripts are running"), std::string::npos) << output;
    }
    // An offline start afterwards uses the persisted version, complete in the cache; its scripts come
    // from the encrypted repository only, and a clean start logs no error.
    void ExpectCompleteCache() {
        const std::string offline = RunClient(1, 30);
        ExpectVersion2(offline);
        EXPECT_NE(offline.find("Init resource package version : 2"), std::string::npos) << offline;
        EXPECT_NE(offline.find("script modules loaded: 6 from the encrypted repository, 0 from text assets"),
                  std::string::npos)
            << offline;
        EXPECT_EQ(offline.find("[error]"), std::string::npos) << offline;
    }

    static TempFolder* content_;
    TempFolder temp_;
    pid_t server_ = -1;
    int port_ = 0;
    int runs_ = 0;
    std::string base_;
};

TempFolder* OnlineUpdateEndToEndTest::content_ = nullptr;

TEST_F(OnlineUpdateEndToEndTest, SettingFileFailingTwiceThenServed) {
    ASSERT_TRUE(StartServer({"fail:base_setting.txt:2"}));
    const std::string output = RunClient(2, 60);
    EXPECT_EQ(Count(output, "[message] 获取服务器配置失败 !"), 2u) << output;
    EXPECT_EQ(Count(output, "[message] 有资源文件需要更新"), 1u) << output;
    EXPECT_NE(output.find("[info] downloaded "), std::string::npos) << output;
    EXPECT_NE(output.find(base_ + "/base_setting.txt: HTTP/1.1 500"), std::string::npos) << output;
    ExpectVersion2(output);
    ExpectCompleteCache();
}

TEST_F(OnlineUpdateEndToEndTest, CutAndCorruptBundlesAreFetchedAgain) {
    ASSERT_TRUE(StartServer({"cut:2/lua_*.bundle:100", "corrupt:2/common_*.bundle"}));
    const std::string output = RunClient(2, 60);
    ExpectVersion2(output);
    ExpectCompleteCache();
}

TEST_F(OnlineUpdateEndToEndTest, ServerStoppedMidDownloadAndRestarted) {
    // The bundles stall long enough for the server to go away under the transfer.
    ASSERT_TRUE(StartServer({"stall:2/*.bundle:30"}));
    const int port = port_;
    pid_t client = -1;
    const std::string outputFile = RunClient(2, 60, &client);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(outputFile).find("开始下载补丁文件！") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(server_, SIGKILL);  // gone at once, connections and all
    Wait(server_);
    server_ = -1;
    while (ReadFile(outputFile).find("[message] 资源文件下载失败 : ") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline + std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(StartServer({}, port));
    EXPECT_EQ(Wait(client), 0);
    const std::string output = ReadFile(outputFile);
    EXPECT_NE(output.find("[message] 资源文件下载失败 : "), std::string::npos) << output;
    ExpectVersion2(output);
    ExpectCompleteCache();
}

// A cached bundle damaged behind the client's back (same size, one byte changed): --verify-cache
// finds it and removes it (exit code 4, then 0); an offline start checks the downloaded version
// itself and plays the built-in one instead of hanging; the next online start repairs the cache.
TEST_F(OnlineUpdateEndToEndTest, DamagedCacheIsFoundRemovedAndRepaired) {
    ASSERT_TRUE(StartServer({}));
    ExpectVersion2(RunClient(2, 60));
    const fs::path bundles = temp_.path() / "data/ContentCache/DefaultPackage/bundles";
    auto damage = [&](const std::string& prefix) {
        for (const auto& entry : fs::directory_iterator(bundles)) {
            if (!entry.path().filename().string().starts_with(prefix)) continue;
            std::fstream file(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(10);
            file.put('\x7f');
            return true;
        }
        return false;
    };
    auto verify = [&](int expectedCode) {
        const fs::path out = temp_.path() / ("verify-" + std::to_string(runs_++) + ".txt");
        EXPECT_EQ(Wait(Spawn(kClient,
                             {"--verify-cache", "--data-dir", (temp_.path() / "data").string(),
                              "--builtin-dir", Builtin()},
                             out)),
                  expectedCode);
        return ReadFile(out);
    };
    ASSERT_TRUE(damage("lua_"));
    const std::string found = verify(4);
    EXPECT_NE(found.find(" is damaged; it was removed and the next update downloads it again"),
              std::string::npos)
        << found;
    EXPECT_NE(verify(0).find(", damaged 0, "), std::string::npos);
    EXPECT_NE(RunClient(2, 60).find("[info] downloaded 1 file"), std::string::npos) << "repaired";

    ASSERT_TRUE(damage("lua_"));
    const std::string offline = RunClient(1, 30);
    EXPECT_NE(offline.find("Init resource package version : 1"), std::string::npos) << offline;
    EXPECT_NE(offline.find("Main.Start(): the game scripts are running"), std::string::npos) << offline;

    EXPECT_NE(RunClient(2, 60).find("[info] downloaded 1 file"), std::string::npos) << "repaired again";
    ExpectCompleteCache();
}

}  // namespace
}  // namespace tessary::test
