// tessary-client and tessary-serve --analytics-port as processes: the tracking events reach the
// loopback receiver, and events queued while the receiver was down survive a kill of the client and
// are sent once by the next run.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "ChildProcess.h"
#include "platform/app/TempFolder.h"

namespace tessary::test {
namespace {

// Runs the packer, the server and the client as real child processes and judges them only by their
// output files, their exit codes and the client's data folder. The suite packs the sample content
// once; each test then starts a receiver, reads its address from the server's output and hands it
// to the client as a setting. Event ids tie the two sides together: those in the client's queue
// file are looked up among those the receiver printed. Because output arrives at its own pace, a
// test waits for a known line before it reads a snapshot.
const std::string kSource = TESSARY_SOURCE_DIR;

// Waits up to `seconds` for `text` in the file; true when it appeared.
bool WaitForText(const std::filesystem::path& file, const std::string& text, double seconds) {
    // The steady clock keeps the deadline right when the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // The whole file is read again at each poll, so the text is found even if it was written
        // in several pieces.
        if (ReadFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class AnalyticsEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        content_ = new TempFolder();
        const std::filesystem::path log = content_->path() / "pack.txt";
        const int rc = Wait(Spawn(kPack,
                                  {"--config", kSource + "/sample/pack.json", "--out",
                                   (content_->path() / "repo").string(), "--version", "1", "--builtin",
                                   (content_->path() / "builtin").string()},
                                  log));
        ASSERT_EQ(rc, 0) << ReadFile(log);
    }
    static void TearDownTestSuite() {
        delete content_;
        content_ = nullptr;
    }
    // Runs even when a failed ASSERT left the test early, so no server outlives its test. The
    // check on serve_ matters: kill with -1 would signal every process the user may signal. The
    // body also runs before temp is destroyed, so the server has ended before the folder holding
    // its output goes.
    ~AnalyticsEndToEndTest() override {
        if (serve_ > 0) {
            kill(serve_, SIGTERM);
            Wait(serve_);
        }
    }

    // Both runs of a test share the same data folder, which is how the second client finds the
    // first one's queue. The order counts: the script folder is element 3, and a test below
    // replaces it by that index.
    std::vector<std::string> ClientArgs(const std::string& receiver) const {
        return {"--data-dir", (temp.path() / "data").string(), "--lua-dir", kSource + "/sample/content/Assets/LuaAssets",
                "--builtin-dir", (content_->path() / "builtin").string(), "--fixed-dt", "0.02",
                "--exit-on-script-error", "--set", "/analytics/serverUrl=" + receiver};
    }
    // Starts tessary-serve with the analytics receiver; returns its /logbus address.
    std::string StartReceiver() {
        // Port 0 lets the system pick a free port, so the real address has to be read from the
        // output.
        serve_ = Spawn(kServe, {"--repo", content_->path().string(), "--analytics-port", "0"}, ServeOutput());
        EXPECT_TRUE(WaitForText(ServeOutput(), "analytics on 127.0.0.1:", 10)) << ReadFile(ServeOutput());
        const std::string text = ReadFile(ServeOutput());
        const std::string marker = "analytics on ";
        const std::size_t at = text.find(marker);
        if (at == std::string::npos) return {};
        const std::size_t start = at + marker.size();
        return "http://" + text.substr(start, text.find('\n', start) - start) + "/logbus";
    }
    std::filesystem::path ServeOutput() const { return temp.path() / "serve.txt"; }
    // The event ids the receiver reported, with how often each came.
    std::map<std::string, int> ReceivedIds() const {
        std::map<std::string, int> ids;
        const std::string text = ReadFile(ServeOutput());
        const std::string marker = "(id ";
        // The 32 characters after the marker are the id. A new key starts at 0, so an event that
        // came once counts 1 and a repeated one 2 or more.
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
            ++ids[text.substr(at + marker.size(), 32)];
        return ids;
    }

    static TempFolder* content_;
    TempFolder temp;
    pid_t serve_ = -1;
};

TempFolder* AnalyticsEndToEndTest::content_ = nullptr;

TEST_F(AnalyticsEndToEndTest, EventsQueuedWhileTheReceiverIsDownSurviveAKillAndAreSentOnce) {
    // A loopback port where nothing listens: the receiver is down.
    const std::string down = StartReceiver();
    ASSERT_FALSE(down.empty());
    kill(serve_, SIGTERM);
    Wait(serve_);
    // The process is already reaped; without this reset an early return would make the destructor
    // signal a stale process id.
    serve_ = -1;

    const std::filesystem::path first = temp.path() / "first.txt";
    std::vector<std::string> args = ClientArgs(down);
    // The run limit is twice the 30 seconds waited below, so the client should still be running
    // when the kill comes.
    args.insert(args.end(), {"--seconds", "60"});
    const pid_t client = Spawn(kClient, args, first);
    ASSERT_TRUE(WaitForText(first, "stay queued and are retried", 30)) << ReadFile(first);
    // SIGKILL can't be caught, so the client gets no chance to save at exit: what is read below
    // was on disk already.
    kill(client, SIGKILL);
    // 128 + 9 = 137 shows that the signal ended the client and that it hadn't exited by itself.
    EXPECT_EQ(Wait(client), 128 + SIGKILL);
    // What the first run queued: its "enter" and the sample's events, with their ids.
    std::map<std::string, std::string> queued;  // id -> name
    {
        std::ifstream in(temp.path() / "data" / "analytics_queue.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            const nlohmann::json event = nlohmann::json::parse(line);
            // An event without a name is listed under its kind. The kind is read for every event,
            // as the default is evaluated even when a name is present.
            queued[event["id"]] = event.value("name", event["kind"].get<std::string>());
        }
    }
    // With an empty queue the loop over the ids below would pass without checking anything.
    ASSERT_FALSE(queued.empty());
    bool hasEnter = false;
    for (const auto& [id, name] : queued) hasEnter = hasEnter || name == "enter";
    EXPECT_TRUE(hasEnter);

    const std::string receiver = StartReceiver();
    args = ClientArgs(receiver);
    args.push_back("--until-entered");
    const std::filesystem::path second = temp.path() / "second.txt";
    ASSERT_EQ(Wait(Spawn(kClient, args, second)), 0) << ReadFile(second);
    ASSERT_TRUE(WaitForText(ServeOutput(), "track enter", 5));
    const std::map<std::string, int> received = ReceivedIds();
    for (const auto& [id, name] : queued) {
        // A missing id means a lost event, a count of 2 one sent twice; both fail.
        const auto it = received.find(id);
        EXPECT_TRUE(it != received.end() && it->second == 1) << name << " " << id << " arrives once";
    }
    // The map holds distinct ids, so a larger size needs at least one that was not in the first
    // run's queue.
    EXPECT_GT(received.size(), queued.size()) << "the second run's own events came too";
    const std::string serve = ReadFile(ServeOutput());
    // The pattern stops before the closing brace, so further members may follow the channel.
    EXPECT_NE(serve.find("track demo_start {\"channel\":\"0\""), std::string::npos) << serve;
    EXPECT_NE(serve.find("user_set {\"current_lv\":\"1\""), std::string::npos);
}

TEST_F(AnalyticsEndToEndTest, NothingIsTrackedBeforeTheScriptsTurnTrackingOn) {
    const std::string receiver = StartReceiver();
    std::filesystem::create_directories(temp.path() / "lua/App");
    temp.Write("lua/App/Main.lua",
               "Main = {}\n"
               "function Main.Start()\n"
               "  local t = native.EventTrackProxy.Instance\n"
               "  t:Track('too_early', '{\"n\":1}')\n"
               "  t:EnableLog(true)\n"
               "  t:Track('on_time', '{\"n\":2}')\n"
               "end\n");
    std::vector<std::string> args = ClientArgs(receiver);
    // Element 3 is the value after --lua-dir; the client now runs the script written above in
    // place of the sample's.
    args[3] = (temp.path() / "lua").string();
    args.push_back("--until-entered");
    const std::filesystem::path out = temp.path() / "client.txt";
    ASSERT_EQ(Wait(Spawn(kClient, args, out)), 0) << ReadFile(out);
    ASSERT_TRUE(WaitForText(ServeOutput(), "track enter", 5)) << ReadFile(ServeOutput());
    const std::string serve = ReadFile(ServeOutput());
    // Finding this event shows that the script ran and its tracking got through, which gives the
    // absence of the earlier one its meaning.
    EXPECT_NE(serve.find("track on_time {\"n\":2}"), std::string::npos) << serve;
    EXPECT_EQ(serve.find("too_early"), std::string::npos);
}

}  // namespace
}  // namespace tessary::test
