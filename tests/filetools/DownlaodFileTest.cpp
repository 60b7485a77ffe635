// [filetools] resumable single-file download: resume by Range, a server that ignores Range, a
// cut-off transfer, 416 on a complete temporary file, and failures that must keep what is there.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "FileToolsFixture.h"
#include "filetools/DownlaodFile.h"
#include "platform/web/DevServer.h"

namespace tessary {
namespace {

// Downloads a 300000-byte file from a local web server and checks what is left on disk, what the
// server was asked for and what the listeners heard. Run() starts a transfer through the
// component, then dispatches results on client_ until the completion listener has fired; the
// component is given that client, so a test has to pump it. Two later tests leave the network out
// and hand ready-made responses to a handler. The pseudo-random content makes bytes appended at a
// wrong offset show up in a plain comparison.
std::string Bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

class DownlaodFileTest : public FileToolsTest {
protected:
    void SetUp() override {
        FileToolsTest::SetUp();
        content_ = Bytes(300000, 5);
        Write("www/big.bin", content_);
        server_ = std::make_unique<DevServer>(Path("www"));
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server_->Start(0, error)) << error;
    }
    // The order matters. world_ belongs to the base class and outlives client_, so the component
    // using client_ is destroyed here, while client and server still exist. Handler tests create
    // no component and leave object_ null. The folder goes last, once the server has been
    // released.
    void TearDown() override {
        if (object_) DestroyImmediate(object_);  // cancels what is still running on client_
        server_.reset();
        FileToolsTest::TearDown();
    }
    // Starts the download and runs frames until it reports; returns the completion path.
    std::string Run(DownlaodFile& manager, const std::string& file, const std::string& target) {
        auto handler = manager.StartDownload(server_->BaseUrl() + "/" + file, Path(target).string());
        EXPECT_TRUE(handler);
        // EXPECT does not return, so this guards the calls below against a null handler. The text
        // differs from the empty path that reports a failed download.
        if (!handler) return "<none>";
        std::vector<std::string> completed;
        handler->RegisteCompleteBack([&](const std::string& path) { completed.push_back(path); });
        handler->RegisteProgressBack([&](float p) { progress_.push_back(p); });
        // A null listener must not displace the one before it: tests below still find values in
        // progress_.
        handler->RegisteProgressBack(nullptr);
        for (int i = 0; i < 2000 && completed.empty(); ++i) {
            client_.DispatchCompleted();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The loop stops at the first report, so this also catches a second one delivered by the
        // same dispatch.
        EXPECT_EQ(completed.size(), 1u);
        EXPECT_EQ(manager.RunningCount(), 0u);
        return completed.empty() ? "<none>" : completed[0];
    }

    // Meant for one call per test: a second call would overwrite object_, and TearDown would no
    // longer destroy the first manager while client_ exists.
    DownlaodFile& NewManager() {
        object_ = world_.CreateObject("Download");
        DownlaodFile* manager = object_->AddComponent<DownlaodFile>();
        manager->UseWebClient(client_);
        return *manager;
    }

    WebClient client_;
    SceneObject* object_ = nullptr;
    std::unique_ptr<DevServer> server_;
    std::string content_;
    std::vector<float> progress_;
};

TEST_F(DownlaodFileTest, ResumesFromTheTemporaryFileWithARangeRequest) {
    // 1000 bytes are already there, so the request must start at offset 1000 and the remaining
    // 299000 bytes are appended.
    Write("dl/big.bin.temp", content_.substr(0, 1000));
    DownlaodFile& manager = NewManager();
    EXPECT_EQ(Run(manager, "big.bin", "dl/big.bin"), Path("dl/big.bin").string());
    EXPECT_EQ(Read("dl/big.bin"), content_);
    EXPECT_FALSE(std::filesystem::exists(Path("dl/big.bin.temp")));
    ASSERT_EQ(server_->Requests().size(), 1u);
    EXPECT_EQ(server_->Requests()[0].range, "bytes=1000-");
    ASSERT_FALSE(progress_.empty());
    EXPECT_FLOAT_EQ(progress_.back(), 1.0f);
}

TEST_F(DownlaodFileTest, FreshDownloadAsksFromZeroAndAcompleteTemporaryFileFinishesOn416) {
    DownlaodFile& manager = NewManager();
    EXPECT_EQ(Run(manager, "big.bin", "a/big.bin"), Path("a/big.bin").string());
    EXPECT_EQ(server_->Requests()[0].range, "bytes=0-");
    EXPECT_EQ(Read("a/big.bin"), content_);

    // All 300000 bytes are present, so the request starts at 300000, one past the last offset
    // 299999. The server has nothing to send and answers 416, which must count as success here.
    Write("b/big.bin.temp", content_);
    EXPECT_EQ(Run(manager, "big.bin", "b/big.bin"), Path("b/big.bin").string());
    EXPECT_EQ(server_->Requests().back().status, 416);
    EXPECT_EQ(Read("b/big.bin"), content_);
}

TEST_F(DownlaodFileTest, CutOffTransferKeepsWhatArrivedAndTheOldFinalFile) {
    Write("dl/big.bin", "old good copy");
    std::string error;
    ASSERT_TRUE(server_->AddFault("cut:big.bin:5000", error)) << error;
    DownlaodFile& manager = NewManager();
    EXPECT_EQ(Run(manager, "big.bin", "dl/big.bin"), "");
    EXPECT_EQ(Read("dl/big.bin"), "old good copy");
    // What arrived before the cut was written and reported as it came.
    EXPECT_EQ(Read("dl/big.bin.temp"), content_.substr(0, 5000));
    ASSERT_FALSE(progress_.empty());
    // Progress is measured against the whole file, not the bytes received: 5000 / 300000 is about
    // 0.017.
    EXPECT_FLOAT_EQ(progress_.back(), 5000.0f / 300000.0f);
    // The fault hits the first request only: the next attempt resumes after those bytes.
    EXPECT_EQ(Run(manager, "big.bin", "dl/big.bin"), Path("dl/big.bin").string());
    EXPECT_EQ(server_->Requests().back().range, "bytes=5000-");
    EXPECT_EQ(server_->Requests().back().status, 206);
    EXPECT_EQ(Read("dl/big.bin"), content_);
}

TEST_F(DownlaodFileTest, MissingFileReportsEmptyAndReplacesNothing) {
    Write("dl/none.bin", "keep me");
    DownlaodFile& manager = NewManager();
    EXPECT_EQ(Run(manager, "none.bin", "dl/none.bin"), "");
    EXPECT_EQ(Read("dl/none.bin"), "keep me");
    EXPECT_TRUE(log_->Contains("responseCode:404"));
}

TEST_F(DownlaodFileTest, DuplicateAndUnknownUrlsAreLoggedAndStopKeepsTheTemporaryFile) {
    DownlaodFile& manager = NewManager();
    const std::string url = server_->BaseUrl() + "/big.bin";
    // A stalled answer keeps the first download running while the second is tried.
    server_->AddFault(DevServerFault{DevServerFault::Kind::Stall, "big.bin", 1, 2.0, 0});
    ASSERT_TRUE(manager.StartDownload(url, Path("dl/big.bin").string()));
    EXPECT_FALSE(manager.StartDownload(url, Path("dl/other.bin").string()));
    EXPECT_TRUE(log_->Contains("下载列表已经存在路径=>" + url));
    manager.StopDownload(url);
    EXPECT_EQ(manager.RunningCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(Path("dl/big.bin.temp")));
    manager.StopDownload(url);
    EXPECT_TRUE(log_->Contains("不存在下载的请求=>" + url));
}

TEST_F(DownlaodFileTest, ACompletionListenerMayStartTheSameUrlAgain) {
    DownlaodFile& manager = NewManager();
    const std::string url = server_->BaseUrl() + "/none.bin";
    auto first = manager.StartDownload(url, Path("dl/none.bin").string());
    ASSERT_TRUE(first);
    std::shared_ptr<DownloadFileHandler> retry;
    bool ended = false;
    // The retry can only start if the manager has dropped the finished entry and the handler has
    // given up the file before this listener runs; otherwise it would be refused as a duplicate.
    first->RegisteCompleteBack([&](const std::string& path) {
        EXPECT_EQ(path, "");
        retry = manager.StartDownload(url, Path("dl/none.bin").string());
        ended = true;
    });
    for (int i = 0; i < 2000 && !ended; ++i) {
        client_.DispatchCompleted();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(retry);
    // No results are dispatched after the first report, so the retry is still counted; TearDown
    // cancels it.
    EXPECT_EQ(manager.RunningCount(), 1u);
}

// Answers the server may give, applied to a handler with a 1000-byte temporary file.
TEST_F(DownlaodFileTest, HandlerAcceptsOnlyAnswersThatProveTheFileComplete) {
    const std::string part = content_.substr(0, 1000);
    const std::string rest = content_.substr(1000);
    auto header = [](std::initializer_list<std::pair<const std::string, std::string>> h) {
        return std::map<std::string, std::string>(h);
    };
    const std::string total = std::to_string(content_.size());
    struct Case {
        const char* name;
        HttpResponse response;
        bool completes;
    };
    // rest covers offsets 1000 to 299999. The wrong-offset case claims 999 to 299998, which is
    // also 299000 bytes, so only the start gives it away. The short case is consistent in itself,
    // ten bytes for 1000 to 1009, but ends before the total. The 416 case names a length of 999,
    // less than the 1000 bytes held, so the temporary file cannot be that file.
    const Case cases[] = {
        {"206 continuing", {206, rest, header({{"content-range", "bytes 1000-299999/" + total}}), ""}, true},
        {"200 ignoring Range restarts", {200, content_, {}, ""}, true},
        {"206 at the wrong offset",
         {206, rest, header({{"content-range", "bytes 999-299998/" + total}}), ""},
         false},
        {"206 short of the end",
         {206, rest.substr(0, 10), header({{"content-range", "bytes 1000-1009/" + total}}), ""},
         false},
        {"206 without Content-Range", {206, rest, {}, ""}, false},
        {"416 for a shorter file", {416, "", header({{"content-range", "bytes */999"}}), ""}, false},
        {"transport error", {0, "", {}, "connection reset"}, false},
        {"500", {500, "oops", {}, ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Path("h"));
        Write("h/f.bin", "old");
        // Must be in place before the handler is built, which takes its resume offset from this
        // file's length.
        Write("h/f.bin.temp", part);
        DownloadFileHandler handler(Path("h/f.bin").string());
        EXPECT_EQ(handler.DownedLength(), 1000u);
        EXPECT_EQ(handler.FileNameTemp(), "f.bin.temp");
        EXPECT_EQ(handler.DirectoryPath(), Path("h").string());
        std::vector<std::string> completed;
        handler.RegisteCompleteBack([&](const std::string& p) { completed.push_back(p); });
        handler.HandleResponse(c.response);
        handler.HandleResponse(c.response);  // a second answer is ignored
        ASSERT_EQ(completed.size(), 1u);
        if (c.completes) {
            EXPECT_EQ(completed[0], Path("h/f.bin").string());
            EXPECT_EQ(Read("h/f.bin"), content_);
        } else {
            EXPECT_EQ(completed[0], "");
            EXPECT_EQ(Read("h/f.bin"), "old");
            EXPECT_TRUE(std::filesystem::exists(Path("h/f.bin.temp")));
        }
    }
}

// Two downloads into one file would append to one temporary file: the second one does not start
// while the first may still write, and a new one may once the first has reported.
TEST_F(DownlaodFileTest, OneDownloadPerFileUntilTheFirstReports) {
    const std::string target = Path("h/f.bin").string();
    auto first = std::make_unique<DownloadFileHandler>(target);
    ASSERT_TRUE(first->IsOpen()) << first->OpenError();
    {
        // The same file spelt differently: the check has to compare resolved paths, not text. The
        // inner scope destroys the refused handler before first is checked again.
        DownloadFileHandler second(Path("h/./f.bin").string());
        EXPECT_FALSE(second.IsOpen());
        EXPECT_NE(second.OpenError().find("another download of"), std::string::npos) << second.OpenError();
    }
    EXPECT_TRUE(first->IsOpen());  // the refused one took nothing from the first
    std::vector<std::string> completed;
    first->RegisteCompleteBack([&](const std::string& p) {
        completed.push_back(p);
        DownloadFileHandler again(target);  // a listener may start the same file again
        EXPECT_TRUE(again.IsOpen()) << again.OpenError();
    });
    first->HandleResponse({200, content_, {}, ""});
    ASSERT_EQ(completed, std::vector<std::string>{target});
    EXPECT_EQ(Read("h/f.bin"), content_);
    // first is still alive here, so the claim ends with its report and not with its destruction.
    DownloadFileHandler afterReport(target);
    EXPECT_TRUE(afterReport.IsOpen()) << afterReport.OpenError();
}

}  // namespace
}  // namespace tessary
