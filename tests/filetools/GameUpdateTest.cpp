// [filetools] the background worker for queued download events, and the upload of one file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "FileToolsFixture.h"
#include "boot/ApplicationConst.h"
#include "filetools/GameUpLoad.h"
#include "filetools/GameUpdate.h"
#include "platform/settings/Settings.h"
#include "platform/web/DevServer.h"
#include "platform/web/LoopbackServer.h"
#include "platform/web/WebClient.h"
#include "sdk/SDKProxy.h"

namespace tessary {
namespace {

// "更新文件下载中.." + digits + "." + two digits + " kb/s"
bool IsSpeedText(const std::string& text) {
    const std::string prefix = "更新文件下载中..", suffix = " kb/s";
    // Four more characters are the least a number can have: a digit, the dot and two decimals.
    // Checking the length first also keeps the subtraction inside substr below from wrapping
    // around when the text is shorter than prefix plus suffix.
    if (text.size() < prefix.size() + suffix.size() + 4 || text.rfind(prefix, 0) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string number = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    const size_t dot = number.find('.');
    // The size minus the dot's index counts the dot and what follows it, so 3 means exactly two
    // decimals. "333.33" gives 6 - 3 = 3 and passes, "2.0" gives 3 - 1 = 2 and fails, and ".50"
    // fails because its dot sits at index 0.
    if (dot == std::string::npos || dot == 0 || number.size() - dot != 3) return false;
    // The cast matters because char may be signed: isdigit has undefined behaviour for negative
    // values, which bytes of UTF-8 text would give.
    return std::all_of(number.begin(), number.end(),
                       [](char c) { return c == '.' || std::isdigit(static_cast<unsigned char>(c)); });
}

// Serves two generated files from a local server and steps the world by hand. Receiver() fills
// received_ and threads_ side by side, so entry i of one belongs to entry i of the other.
class GameUpdateTest : public FileToolsTest {
protected:
    void SetUp() override {
        FileToolsTest::SetUp();
        Write("www/a.bin", std::string(250000, 'a'));
        Write("www/b.bin", std::string(180000, 'b'));
        server_ = std::make_unique<DevServer>(Path("www"));
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
    }
    void TearDown() override {
        if (object_) DestroyImmediate(object_);  // stops the worker before the server goes
        server_.reset();
        FileToolsTest::TearDown();
    }
    GameUpdate* NewUpdater() {
        // The pointer is kept so that TearDown can destroy the object. Call this once per test,
        // since a second call would replace the pointer and leave the first object out of that
        // cleanup.
        object_ = world_.CreateObject("updater");
        return object_->AddComponent<GameUpdate>();
    }
    // The order of the two parameters is fixed: the URL first, then the local file that receives
    // the data.
    ThreadEvent Download(const std::string& file, const std::string& target) {
        return ThreadEvent{"UPDATE_DOWNLOAD", {server_->BaseUrl() + "/" + file, Path(target).string()}};
    }
    // Alternates frames with short real sleeps, because the downloads take wall-clock time while
    // the notifications arrive during frames. It gives up after 3000 rounds, at least 6 seconds,
    // without failing, so callers must assert the number received themselves.
    void RunUntil(size_t count) {
        for (int i = 0; i < 3000 && received_.size() < count; ++i) {
            world_.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The callback captures the fixture and appends without a lock. That is sound as long as
    // notifications arrive on the thread that runs the frames, which the recorded thread ids let a
    // test check.
    std::function<void(const NotiData&)> Receiver() {
        return [this](const NotiData& data) {
            received_.push_back(data);
            threads_.push_back(std::this_thread::get_id());
        };
    }

    std::unique_ptr<DevServer> server_;
    // Stays null in a test that makes no updater, and TearDown then skips the destruction.
    SceneObject* object_ = nullptr;
    std::vector<NotiData> received_;
    std::vector<std::thread::id> threads_;
};

// Four events go in and three notifications are awaited. Every one of the three is named
// UPDATE_DOWNLOAD, and exactly one carries an empty path instead of a downloaded file.
TEST_F(GameUpdateTest, EachDownloadReportsItsOwnFileOnTheMainThread) {
    GameUpdate* updater = NewUpdater();
    // The second file stalls, so both downloads overlap: each must report its own path.
    server_->AddFault(DevServerFault{DevServerFault::Kind::Stall, "b.bin", 1, 0.3, 0});
    updater->AddDownLoadEvent(Download("b.bin", "dl/b.bin"), Receiver());
    updater->AddDownLoadEvent(Download("a.bin", "dl/a.bin"), Receiver());
    updater->AddDownLoadEvent(ThreadEvent{"UPDATE_EXTRACT", {}}, Receiver());
    updater->AddDownLoadEvent(ThreadEvent{"SOMETHING_ELSE", {}}, Receiver());
    updater->StartTask();
    updater->StartTask();  // a second call does nothing
    RunUntil(3);
    ASSERT_EQ(received_.size(), 3u);
    std::vector<std::string> params;
    for (const NotiData& data : received_) {
        EXPECT_EQ(data.evName, "UPDATE_DOWNLOAD");
        EXPECT_EQ(data.evPercent, 0.0f);
        params.push_back(data.evParam);
    }
    // The stalled download may finish after the other one, so arrival order is not fixed. After
    // sorting, the empty string comes first and a.bin precedes b.bin.
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (std::vector<std::string>{"", Path("dl/a.bin").string(), Path("dl/b.bin").string()}));
    for (const std::thread::id& id : threads_) EXPECT_EQ(id, std::this_thread::get_id());
    // The files differ in both letter and length, so data mixed between the overlapping downloads
    // or a truncated file would show up here.
    EXPECT_EQ(Read("dl/a.bin"), std::string(250000, 'a'));
    EXPECT_EQ(Read("dl/b.bin"), std::string(180000, 'b'));
    // The measured speed varies from run to run, so the shape of the text is checked rather than
    // its value.
    EXPECT_TRUE(IsSpeedText(GameUpdate::processtext())) << GameUpdate::processtext();
    EXPECT_FLOAT_EQ(GameUpdate::processvalue(), 1.0f);
    EXPECT_TRUE(log_->Contains(" MB's / "));
}

// The server's folder holds a.bin and b.bin, so the request for none.bin cannot succeed. The
// target already has content, which must survive the failed attempt.
TEST_F(GameUpdateTest, AFailedDownloadReportsNoPathAndKeepsTheOldFile) {
    Write("dl/none.bin", "keep");
    GameUpdate* updater = NewUpdater();
    updater->AddDownLoadEvent(Download("none.bin", "dl/none.bin"), Receiver());
    // This event lacks the local path. It is expected to end in a log line, so the wait below
    // counts just the first event's notification.
    updater->AddDownLoadEvent(ThreadEvent{"UPDATE_DOWNLOAD", {"only a url"}}, Receiver());
    updater->StartTask();
    RunUntil(1);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].evParam, "");
    EXPECT_EQ(Read("dl/none.bin"), "keep");
    EXPECT_EQ(updater->currDownFile(), Path("dl/none.bin").string());
    // These extra frames give the malformed event time to be handled before its log line is looked
    // for.
    for (int i = 0; i < 20; ++i) world_.RunFrame(1.0 / 60);
    EXPECT_TRUE(log_->Contains("[GameUpdate.OnDownloadFile]: the event needs a URL and a local file path"));
}

// The arguments are bytes and seconds, and a kb is 1024 bytes: 2048 bytes in 1 s is 2.00, and 1024
// * 1000 bytes in 3 s is 1000 / 3, shown as 333.33. Zero seconds must give 0.00 instead of a
// division by zero.
TEST(GameUpdateSpeedTest, SpeedTextHasTwoDecimalsAndZeroWithoutElapsedTime) {
    EXPECT_EQ(GameUpdate::SpeedText(5000, 0), "0.00 kb/s");
    EXPECT_EQ(GameUpdate::SpeedText(0, 0), "0.00 kb/s");
    EXPECT_EQ(GameUpdate::SpeedText(2048, 1), "2.00 kb/s");
    EXPECT_EQ(GameUpdate::SpeedText(1024 * 1000, 3), "333.33 kb/s");
}

// Replaces the upload repository with a loopback server whose handler stores the received file
// name and content. The handler runs on the HTTP server's thread, so mutex_ guards what it shares
// with the test.
class GameUpLoadTest : public FileToolsTest {
protected:
    void SetUp() override {
        FileToolsTest::SetUp();
        server_.server().Post("/", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // A file sent under another form field leaves name_ and content_ untouched, so the
            // comparison in the upload test would fail.
            if (req.has_file("file")) {
                const auto file = req.get_file_value("file");
                name_ = file.filename;
                content_ = file.content;
            }
            res.status = fail_ ? 500 : 200;
        });
        ASSERT_TRUE(server_.Start());
        Settings settings;
        nlohmann::json document;
        // The two addresses differ on purpose: an upload sent to the production one would never
        // reach the handler.
        document["repository"]["development"] = server_.Url("/");
        document["repository"]["production"] = "https://unused.example/";
        document["gameServer"]["host"] = "127.0.0.1";
        document["gameServer"]["port"] = 9000;
        settings.Load(document, "test.json");
        ApplicationConst::ApplySettings(settings);
        ApplicationConst::IsLocalServer = true;
        SDKProxy::useSDK = false;  // the repository address comes from the settings
    }
    void TearDown() override {
        // These settings are static and outlive the fixture. Without the reset, later tests would
        // still see the address of a server that has gone.
        ApplicationConst::ResetStatics();
        SDKProxy::ResetStatics();
        FileToolsTest::TearDown();
    }
    // Starts one upload and pumps the web client on the test thread until the expected log line
    // shows up. The loop is bounded at 2000 rounds, at least 4 seconds, and the final check turns
    // a timeout into a failure.
    void Upload(const std::string& relative, const std::string& line) {
        GameUpLoad* upload = world_.CreateObject("up")->AddComponent<GameUpLoad>();
        upload->UseWebClient(client_);
        // The second argument must not influence the name sent: the upload test expects
        // "diff.bin", the last part of the path.
        upload->StartUpload(Path(relative).string(), "ignored.txt");
        for (int i = 0; i < 2000 && !log_->Contains(line); ++i) {
            client_.DispatchCompleted();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(log_->Contains(line));
    }

    webtest::LoopbackServer server_;
    WebClient client_;
    std::mutex mutex_;
    std::string name_, content_;
    bool fail_ = false;
};

TEST_F(GameUpLoadTest, UploadsTheFileAsTheFormFieldFile) {
    std::string bytes = "binary\r\n--\0 data";
    // The byte 0xFF never occurs in valid UTF-8, so any treatment of the file as text on its way
    // would damage the content.
    bytes += std::string(3000, '\xff');
    Write("up/diff.bin", bytes);
    Upload("up/diff.bin", "文件上传成功");
    std::lock_guard lock(mutex_);
    EXPECT_EQ(name_, "diff.bin");
    EXPECT_EQ(content_, bytes);
}

// Covers a refusal by the server and a local file that cannot be read. fail_ stays on for the
// second upload, yet that one must report the read error and not HTTP 500, which shows that the
// file is read before the answer matters.
TEST_F(GameUpLoadTest, FailuresAreLogged) {
    Write("up/v.txt", "1");
    fail_ = true;
    Upload("up/v.txt", "文件上传失败: HTTP 500");
    Upload("up/missing.txt", "文件上传失败: cannot read");
}

}  // namespace
}  // namespace tessary
