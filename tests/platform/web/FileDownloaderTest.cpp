// [web] FileDownloader against the development server and hand-written hostile servers:
// notifications, concurrency, checks, retries, resuming, write failures and cancelling.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "platform/log/LogSinks.h"
#include "platform/web/DevServer.h"
#include "platform/web/FileDownloader.h"
#include "platform/web/LoopbackServer.h"
#include "platform/web/WebTestSupport.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using namespace webtest;

// Everything a downloader told the main thread, in order.
struct Recorder {
    // One text per notification, whatever its kind, so that a test can check the order between
    // kinds; the details of errors and progress are kept in the two lists below.
    std::vector<std::string> events;
    std::vector<std::pair<std::string, std::string>> errors;
    // Each entry holds total files, finished files, total bytes and current bytes, in that order;
    // the tests index it by position.
    std::vector<std::array<uint64_t, 4>> progress;
    int overCalls = 0;
    // Only ever set, never cleared: one callback on a wrong thread is enough to fail the check.
    bool offThread = false;

    // Must be called on the thread that will call Update, because that thread is remembered as the
    // right one. The callbacks keep a pointer to this recorder, so it must stay in place while the
    // downloader can still notify.
    void Attach(FileDownloader& downloader) {
        auto here = std::this_thread::get_id();
        auto check = [this, here] { offThread |= std::this_thread::get_id() != here; };
        downloader.onStartDownloadFile = [this, check](const std::string& name, uint64_t size) {
            check();
            events.push_back("start " + name + " " + std::to_string(size));
        };
        downloader.onDownloadProgress = [this, check](int total, int current, uint64_t totalBytes,
                                                      uint64_t currentBytes) {
            check();
            // The casts are needed because brace initialization does not allow the narrowing from
            // int to uint64_t.
            progress.push_back(
                {static_cast<uint64_t>(total), static_cast<uint64_t>(current), totalBytes, currentBytes});
            events.push_back("progress");
        };
        downloader.onDownloadError = [this, check](const std::string& name, const std::string& error) {
            check();
            errors.emplace_back(name, error);
            events.push_back("error " + name);
        };
        downloader.onDownloadOver = [this, check](bool succeeded) {
            check();
            ++overCalls;
            events.push_back(succeeded ? "over true" : "over false");
        };
    }
};

// Runs a real DevServer over repo_ and downloads into cache_. AddFile creates a served file with a
// matching description, Run drives a batch to its end, and RequestsFor shows what the server saw,
// which is how tests prove retries and resuming.
class FileDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo_ = folder_.path() / "repo";
        // The cache folder is named but not created: the downloader has to make the folders of its
        // destinations itself.
        cache_ = folder_.path() / "cache";
        fs::create_directories(repo_);
        server_ = std::make_unique<DevServer>(repo_);
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
    }

    // A file of `size` random bytes in the repository, and its download description.
    DownloadFile AddFile(const std::string& path, size_t size, bool withSha = true) {
        // The seed comes from the path, so different files get different bytes, while adding the
        // same path and size again in a loop gives the same content.
        std::string bytes = RandomBytes(size, static_cast<uint32_t>(std::hash<std::string>{}(path)));
        WriteFile(repo_ / path, bytes);
        contents_[path] = bytes;
        DownloadFile file;
        file.name = path;
        file.url = server_->BaseUrl() + "/" + path;
        file.destinationPath = (cache_ / path).string();
        file.size = size;
        file.crc32 = Crc32Of(bytes);
        // Without this the description carries only the size and the CRC-32 to check against.
        if (withSha) file.sha256 = Sha256Of(bytes);
        return file;
    }

    // retryCount is the number of extra attempts: 0 makes the first failure final and 1 allows two
    // requests. The backoff of 10 ms keeps tests that retry short.
    static DownloaderOptions Options(int retryCount = 0, int maxConcurrent = 10) {
        DownloaderOptions options;
        options.retryCount = retryCount;
        options.maxConcurrent = maxConcurrent;
        options.retryBackoffSeconds = 0.01;
        return options;
    }

    // Begins, runs frames until done, then a few more frames to catch late notifications.
    static void Run(FileDownloader& downloader) {
        downloader.BeginDownload();
        ASSERT_TRUE(RunFrames([&] { return downloader.IsDone(); }, [&] { downloader.Update(); }));
        for (int i = 0; i < 5; ++i) {
            downloader.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void ExpectInCache(const std::string& path) {
        // The path must have been added through AddFile; for any other, operator[] would insert an
        // empty string and compare with that.
        EXPECT_EQ(ReadFile(cache_ / path), contents_[path]) << path;
    }

    // Records carry the path without its leading slash, the same form as the names given to
    // AddFile.
    std::vector<DevServer::RequestRecord> RequestsFor(const std::string& path) {
        std::vector<DevServer::RequestRecord> out;
        for (auto& record : server_->Requests()) {
            if (record.path == path) out.push_back(record);
        }
        return out;
    }

    // Declared before the server, so the folder is removed only after the server that reads from
    // it is gone.
    ScratchFolder folder_;
    fs::path repo_, cache_;
    std::unique_ptr<DevServer> server_;
    std::map<std::string, std::string> contents_;
};

TEST_F(FileDownloaderTest, DownloadsEveryFileWithOrderedNotifications) {
    // The mix covers an empty file, a tiny one without SHA-256 in a deeper folder and one of
    // exactly 1 MiB. Six files with three transfers at a time also make some of them wait their
    // turn.
    std::vector<DownloadFile> files = {
        AddFile("v1/a.bundle", 1000),  AddFile("v1/b.bundle", 300000),  AddFile("v1/deep/c.bundle", 5, false),
        AddFile("v1/empty.bundle", 0), AddFile("v1/d.bundle", 1 << 20), AddFile("v1/e.bundle", 77777),
    };
    uint64_t totalBytes = 0;
    for (auto& f : files) totalBytes += f.size;
    FileDownloader downloader(files, Options(0, 3));
    EXPECT_EQ(downloader.TotalDownloadCount(), 6);
    EXPECT_EQ(downloader.TotalDownloadBytes(), totalBytes);
    Recorder recorder;
    recorder.Attach(downloader);
    downloader.Update();  // nothing before BeginDownload
    EXPECT_TRUE(recorder.events.empty());
    Run(downloader);

    EXPECT_TRUE(downloader.Succeeded());
    EXPECT_EQ(downloader.Error(), "");
    EXPECT_FALSE(recorder.offThread);
    EXPECT_TRUE(recorder.errors.empty());
    ASSERT_EQ(recorder.overCalls, 1);
    EXPECT_EQ(recorder.events.back(), "over true");
    for (auto& f : files) {
        ExpectInCache(f.name);
        // The size is part of the text, so a start reported with a wrong size counts as missing.
        auto starts = std::count(recorder.events.begin(), recorder.events.end(),
                                 "start " + f.name + " " + std::to_string(f.size));
        EXPECT_EQ(starts, 1) << f.name;
    }
    // Only the finished files remain: no part or record beside them.
    std::vector<std::string> expected;
    for (auto& f : files) expected.push_back(f.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFiles(cache_), expected);

    ASSERT_FALSE(recorder.progress.empty());
    for (size_t i = 1; i < recorder.progress.size(); ++i) {
        EXPECT_LE(recorder.progress[i - 1][1], recorder.progress[i][1]);  // file count never goes back
    }
    for (auto& p : recorder.progress) {
        EXPECT_EQ(p[0], 6u);
        EXPECT_EQ(p[2], totalBytes);
        EXPECT_LE(p[3], totalBytes);
    }
    // The last progress must show the complete batch, so a display fed only by this callback ends
    // at 100 percent.
    EXPECT_EQ(recorder.progress.back(), (std::array<uint64_t, 4>{6, 6, totalBytes, totalBytes}));
    EXPECT_EQ(downloader.CurrentDownloadCount(), 6);
    EXPECT_EQ(downloader.CurrentDownloadBytes(), totalBytes);
    std::vector<std::string> names = downloader.DownloadedNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    for (auto& record : server_->Requests()) EXPECT_EQ(record.range, "") << record.path;
    // One request per file, the empty one included: nothing is fetched twice and a file of zero
    // bytes is still asked for.
    EXPECT_EQ(server_->Requests().size(), files.size());
}

// With nothing to transfer, the end is still announced once, and no start or progress comes before
// it.
TEST_F(FileDownloaderTest, AnEmptyBatchSucceedsAtOnce) {
    FileDownloader downloader({}, Options());
    Recorder recorder;
    recorder.Attach(downloader);
    Run(downloader);
    EXPECT_TRUE(downloader.Succeeded());
    EXPECT_EQ(recorder.events, std::vector<std::string>{"over true"});
}

TEST_F(FileDownloaderTest, KeepsAtMostMaxConcurrentTransfersOnReusedConnections) {
    std::vector<DownloadFile> files;
    for (int i = 0; i < 8; ++i) files.push_back(AddFile("v1/f" + std::to_string(i), 20000));
    std::string error;
    // The stall keeps each answer open for 0.1 seconds so that transfers overlap. Without it,
    // small files could finish one after another and the server might never see two requests at
    // once.
    ASSERT_TRUE(server_->AddFault("stall:v1/*:0.1", error)) << error;
    FileDownloader downloader(files, Options(0, 2));
    Run(downloader);
    ASSERT_TRUE(downloader.Succeeded()) << downloader.Error();
    EXPECT_EQ(server_->MaxConcurrentRequests(), 2);
    std::set<int> connections;
    // The client's port identifies its TCP connection, so the number of distinct ports is the
    // number of connections opened.
    for (auto& record : server_->Requests()) connections.insert(record.remotePort);
    EXPECT_LE(connections.size(), 2u);  // eight requests over two kept-alive connections
}

TEST_F(FileDownloaderTest, RetriesAFileTheServerSpoiled) {
    struct Case {
        const char* fault;
        size_t expectedRequests;
        const char* warning;
    };
    // One corrupted answer costs one extra request. Two answers with 500 need a third request,
    // which is the last one that a retryCount of 2 allows.
    const Case cases[] = {
        {"corrupt:v1/x.bundle", 2, "CRC-32 mismatch"},
        {"fail:v1/x.bundle:2", 3, "HTTP status 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // All cases share one server and one path, so faults, records and cached files of the
        // previous case must go first; a file left in the cache or an old record would spoil the
        // counts.
        server_->ClearFaults();
        server_->ClearRequests();
        fs::remove_all(cache_);
        std::string error;
        ASSERT_TRUE(server_->AddFault(c.fault, error)) << error;
        DownloadFile file = AddFile("v1/x.bundle", 200000);
        // The capture has to exist before the batch runs, since the warnings are logged during the
        // transfer.
        ScopedLogCapture log;
        FileDownloader downloader({file}, Options(2));
        Recorder recorder;
        recorder.Attach(downloader);
        Run(downloader);
        EXPECT_TRUE(downloader.Succeeded()) << downloader.Error();
        // A failure that a retry repairs appears only in the log; the error callback is for files
        // that are given up.
        EXPECT_TRUE(recorder.errors.empty());
        ExpectInCache(file.name);
        EXPECT_EQ(ListFiles(cache_), std::vector<std::string>{"v1/x.bundle"});
        auto requests = RequestsFor("v1/x.bundle");
        ASSERT_EQ(requests.size(), c.expectedRequests);
        EXPECT_EQ(requests.back().range, "");  // a refused part is not resumed
        EXPECT_TRUE(log->Contains(LogLevel::Warning, c.warning));
    }
}

// The first answer stops after 100000 of 300000 bytes, and the single retry asks for the rest:
// "bytes=100000-" is answered with 206 and 200000 bytes.
TEST_F(FileDownloaderTest, ResumesACutBodyWithRange) {
    DownloadFile file = AddFile("v1/big.bundle", 300000);
    std::string error;
    ASSERT_TRUE(server_->AddFault("cut:v1/big.bundle:100000", error)) << error;
    FileDownloader downloader({file}, Options(1));
    Run(downloader);
    ASSERT_TRUE(downloader.Succeeded()) << downloader.Error();
    ExpectInCache(file.name);
    EXPECT_EQ(ListFiles(cache_), std::vector<std::string>{"v1/big.bundle"});
    auto requests = RequestsFor("v1/big.bundle");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "bytes=100000-");
    // The validator sent along makes the server return the whole file if it has changed, so that
    // old and new bytes are never joined.
    EXPECT_NE(requests[1].ifRange, "");
    EXPECT_EQ(requests[1].status, 206);
    EXPECT_EQ(requests[1].bodyBytes, 200000u);
}

// Each case runs two downloaders in turn. The first is cut at 60000 bytes and has no retry, which
// leaves a part and its record; then the server's file or the part is altered, and the second has
// to finish from what it finds on disk.
TEST_F(FileDownloaderTest, ResumesThePartOfAnEarlierRun) {
    enum class Before { Unchanged, ChangedOnServer, PartComplete };
    struct Case {
        const char* what;
        Before before;
        size_t secondRunRequests;
        int status;
    };
    const Case cases[] = {
        {"unchanged file: the rest is appended", Before::Unchanged, 1, 206},
        {"changed validator: starts over", Before::ChangedOnServer, 1, 200},
        {"complete part: only renamed", Before::PartComplete, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cache_);
        // Removes the used-up cut, so that the one added below applies again to the same path.
        server_->ClearFaults();
        DownloadFile file = AddFile("v2/r.bundle", 250000);
        std::string part = file.destinationPath + ".part";
        std::string error;
        ASSERT_TRUE(server_->AddFault("cut:v2/r.bundle:60000", error)) << error;
        {
            // The inner scope destroys the first downloader before the part is inspected or
            // changed, as if its process had ended.
            FileDownloader first({file}, Options(0));
            Recorder recorder;
            recorder.Attach(first);
            Run(first);
            EXPECT_FALSE(first.Succeeded());
            ASSERT_EQ(recorder.errors.size(), 1u);
            EXPECT_EQ(recorder.errors[0].first, file.name);
        }
        EXPECT_EQ(ListFiles(cache_), (std::vector<std::string>{"v2/r.bundle.part", "v2/r.bundle.part.meta"}));
        EXPECT_EQ(fs::file_size(part), 60000u);
        // Only the modification time moves; the bytes stay the same, so the checksums still hold
        // after starting over. Five seconds is enough to show in Last-Modified, which counts whole
        // seconds.
        if (c.before == Before::ChangedOnServer) {
            fs::last_write_time(repo_ / "v2/r.bundle",
                                fs::last_write_time(repo_ / "v2/r.bundle") + std::chrono::seconds(5));
        } else if (c.before == Before::PartComplete) {
            // The part now has all 250000 bytes while its record stays as the first run wrote it,
            // so the second run has nothing left to ask the server.
            WriteFile(part, contents_["v2/r.bundle"]);
        }

        server_->ClearRequests();
        FileDownloader second({file}, Options(0));
        Recorder recorder;
        recorder.Attach(second);
        Run(second);
        ASSERT_TRUE(second.Succeeded()) << second.Error();
        ExpectInCache(file.name);
        EXPECT_EQ(ListFiles(cache_), std::vector<std::string>{"v2/r.bundle"});
        auto requests = RequestsFor("v2/r.bundle");
        ASSERT_EQ(requests.size(), c.secondRunRequests);
        if (!requests.empty()) {
            // The client asks for the rest in both cases, since it can't know about the change;
            // the status tells whether the server continued (206) or sent everything (200).
            EXPECT_EQ(requests[0].range, "bytes=60000-");
            EXPECT_EQ(requests[0].status, c.status);
        }
        ASSERT_FALSE(recorder.progress.empty());
        // Bytes taken over from the earlier part count as downloaded, and starting over does not
        // count them twice: every case ends at 250000.
        EXPECT_EQ(recorder.progress.back()[3], 250000u);
    }
}

// The served file is always sound; each case alters its description instead, so the mismatch is
// the same on every attempt and the retry cannot help.
TEST_F(FileDownloaderTest, RefusesFilesThatDoNotMatchTheirDescription) {
    struct Case {
        const char* what;
        std::function<void(DownloadFile&)> spoil;
        const char* fragment;
    };
    // With the size lowered to 49999, the 50000 served bytes are one too many; raised to 50001,
    // they are one too few. The SHA-256 case swaps the first digit for another valid one, so the
    // text stays well-formed and only the comparison can fail.
    const Case cases[] = {
        {"served longer than declared", [](DownloadFile& f) { f.size -= 1; }, "longer than the expected"},
        {"served shorter than declared", [](DownloadFile& f) { f.size += 1; },
         "received 50000 of 50001 bytes"},
        {"wrong CRC-32", [](DownloadFile& f) { f.crc32 ^= 1; }, "CRC-32 mismatch"},
        {"wrong SHA-256", [](DownloadFile& f) { f.sha256[0] = f.sha256[0] == '0' ? '1' : '0'; },
         "SHA-256 mismatch"},
        {"missing on the server", [](DownloadFile& f) { f.url += ".missing"; }, "HTTP status 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cache_);
        server_->ClearRequests();
        DownloadFile file = AddFile("v1/w.bundle", 50000);
        c.spoil(file);
        FileDownloader downloader({file}, Options(1));
        Recorder recorder;
        recorder.Attach(downloader);
        Run(downloader);
        EXPECT_FALSE(downloader.Succeeded());
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_EQ(recorder.errors[0].first, file.name);
        EXPECT_NE(recorder.errors[0].second.find(c.fragment), std::string::npos) << recorder.errors[0].second;
        EXPECT_NE(downloader.Error().find(file.name), std::string::npos);
        EXPECT_EQ(recorder.events.back(), "over false");
        EXPECT_EQ(recorder.overCalls, 1);
        // A retryCount of 1 gives two requests in every case, so even a 404 is tried again.
        EXPECT_EQ(server_->Requests().size(), 2u);  // the retry happened
        EXPECT_EQ(ListFiles(cache_), std::vector<std::string>{}) << "nothing may stay behind";
    }
}

// Adds a second server whose answers are wrong or never finish, which DevServer faults can't
// produce. The inherited server still runs, and its folders are used as before.
class HostileServerTest : public FileDownloaderTest {
protected:
    void SetUp() override {
        FileDownloaderTest::SetUp();
        auto& s = hostile_.server();
        // No length, and far more data than any expected size: the client must stop reading.
        s.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("ETag", "\"e\"");
            // A chunked answer announces no length, so the client can notice the excess only by
            // counting what it receives.
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t, httplib::DataSink& sink) {
                                                 std::string chunk(64 * 1024, 'z');
                                                 // Ends the answer after about 64 MiB, so a client
                                                 // that fails to stop gives a failed test and not an
                                                 // endless one.
                                                 if (sent_ > (64u << 20)) return false;
                                                 sent_ += chunk.size();
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        // Always the same partial answer, whatever was asked.
        s.Get("/partial", [](const httplib::Request&, httplib::Response& res) {
            // Wrong in two ways: to a plain request it is a partial answer nobody asked for, and
            // to "bytes=50-" it starts at 0 and not at 50.
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-99/1000");
            res.set_content(std::string(100, 'p'), "application/octet-stream");
        });
        // Half the file, then nothing until the server stops.
        s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("ETag", "\"t\"");
            // Announces 100000 bytes. The provider is called again with the offset reached so far:
            // the first call sends 50000 bytes and the second, at offset 50000, waits.
            res.set_content_provider(100000, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= 50000) {
                                             hostile_.Wait(30);
                                             return false;
                                         }
                                         std::string half(50000, 't');
                                         return sink.write(half.data(), half.size());
                                     });
        });
        // Half of 3 MiB, then nothing until the server stops.
        s.Get("/trickle-long", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("ETag", "\"l\"");
            res.set_content_provider(3 << 20, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // 3u << 19 is 1572864, half of 3 MiB. Pieces of 262144
                                         // bytes reach it after six calls, and the seventh waits.
                                         if (offset >= (3u << 19)) {
                                             hostile_.Wait(30);
                                             return false;
                                         }
                                         std::string piece(1 << 18, 'l');
                                         return sink.write(piece.data(), piece.size());
                                     });
        });
        // Started last, when all handlers are registered.
        ASSERT_TRUE(hostile_.Start());
    }

    // Only the size is declared; the checksums keep their defaults, since these files are never
    // meant to complete. The name is the path without its slash, so "/partial" is stored as
    // partial.
    DownloadFile Hostile(const std::string& path, uint64_t size) {
        DownloadFile file;
        file.name = path.substr(1);
        file.url = hostile_.Url(path);
        file.destinationPath = (cache_ / file.name).string();
        file.size = size;
        return file;
    }

    // Atomic because a server thread adds to it while the test thread reads it.
    std::atomic<uint64_t> sent_{0};
    LoopbackServer hostile_;  // after what its handlers use: it stops first
};

TEST_F(HostileServerTest, RefusesAnswersThatDoNotFit) {
    struct Case {
        const char* path;
        bool seedPart;  // a part of 50 bytes from an earlier run, so that a range is asked
        const char* fragment;
    };
    const Case cases[] = {
        {"/endless", false, "longer than the expected"},
        {"/partial", false, "HTTP status 206"},
        {"/partial", true, "does not continue the part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        fs::remove_all(cache_);
        DownloadFile file = Hostile(c.path, 1000);
        if (c.seedPart) {
            WriteFile(file.destinationPath + ".part", std::string(50, 'p'));
            // The record has to describe the same file as the download, here size 1000 and no
            // checksums, or the seeded part would not be continued and no range would be asked
            // for.
            WriteFile(file.destinationPath + ".part.meta",
                      "tessary-part 1\nsize 1000\ncrc32 0\nsha256 -\nvalidator \"v\"\n");
        }
        FileDownloader downloader({file}, Options(0));
        Recorder recorder;
        recorder.Attach(downloader);
        Run(downloader);
        EXPECT_FALSE(downloader.Succeeded());
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_NE(recorder.errors[0].second.find(c.fragment), std::string::npos) << recorder.errors[0].second;
        // The seeded part goes too: once an answer has failed to continue it, nothing of it is
        // kept.
        EXPECT_EQ(ListFiles(cache_), std::vector<std::string>{});
    }
    EXPECT_LT(sent_.load(), 64u << 20);  // the endless body was abandoned early
}

TEST_F(HostileServerTest, AFailedFileStopsTheOthersAndKeepsOnlyResumableParts) {
    for (int threads : {1, 0}) {  // both files on one transfer thread, or on several
        SCOPED_TRACE(threads);
        fs::remove_all(cache_);
        DownloadFile dead;
        dead.name = "dead.bundle";
        // Nothing listens on this port, so each attempt fails at connecting and the file never
        // gets a part.
        dead.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/dead.bundle";
        dead.destinationPath = (cache_ / "dead.bundle").string();
        dead.size = 10;
        DownloadFile slow = Hostile("/trickle", 100000);
        // Three attempts with pauses of at least 0.1 seconds between them give the slow file time
        // to receive its 50000 bytes before the batch fails.
        DownloaderOptions options = Options(2);
        options.workerThreads = threads;
        options.retryBackoffSeconds = 0.1;  // the slow file is under way when the dead one gives up
        FileDownloader downloader({dead, slow}, options);
        Recorder recorder;
        recorder.Attach(downloader);
        Run(downloader);
        EXPECT_FALSE(downloader.Succeeded());
        EXPECT_TRUE(downloader.IsDone());
        // The slow file is stopped because of the other one, which is not an error of its own, so
        // only the dead file is reported.
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_EQ(recorder.errors[0].first, "dead.bundle");
        EXPECT_NE(recorder.errors[0].second, "");
        EXPECT_EQ(recorder.overCalls, 1);
        EXPECT_EQ(recorder.events.back(), "over false");
        EXPECT_NE(downloader.Error().find("dead.bundle"), std::string::npos);
        // The slow answer carried an ETag, so its 50000 bytes can be continued later and are kept
        // together with their record.
        EXPECT_EQ(ListFiles(cache_), (std::vector<std::string>{"trickle.part", "trickle.part.meta"}));
        EXPECT_EQ(fs::file_size(cache_ / "trickle.part"), 50000u);
    }
}

TEST_F(HostileServerTest, ALongPartGetsItsResumeRecordWhileItIsStillComing) {
    // Short parts are described only when their transfer stops; a long one is described at
    // once, so that even a killed process leaves it resumable.
    DownloadFile file = Hostile("/trickle-long", 3 << 20);
    // Held by pointer so that the test can destroy it in the middle of the transfer.
    auto downloader = std::make_unique<FileDownloader>(std::vector<DownloadFile>{file}, Options(0));
    downloader->BeginDownload();
    std::string meta = file.destinationPath + ".part.meta";
    ASSERT_TRUE(RunFrames([&] { return fs::exists(meta); }, [&] { downloader->Update(); }, 10));
    // When the record appears, the part must already hold at least 1 MiB, which separates this
    // early record from one written at the end.
    EXPECT_GE(fs::file_size(file.destinationPath + ".part"), 1u << 20);
    // Waits for all 1572864 bytes the server is going to send, so that the size checked after the
    // destruction is exact.
    ASSERT_TRUE(RunFrames([&] { return downloader->CurrentDownloadBytes() == (3u << 19); },
                          [&] { downloader->Update(); }, 10));
    EXPECT_FALSE(downloader->IsDone());
    // Destroying a running downloader has to end the transfer and leave both the part and its
    // record behind.
    downloader.reset();
    EXPECT_EQ(ListFiles(cache_), (std::vector<std::string>{"trickle-long.part", "trickle-long.part.meta"}));
    EXPECT_EQ(fs::file_size(file.destinationPath + ".part"), 3u << 19);
}

TEST_F(FileDownloaderTest, UsesTheFallbackAddressAfterTheMainOneFails) {
    DownloadFile file = AddFile("v1/fb.bundle", 4000);
    // The working address is copied before url is replaced by one where nothing listens.
    file.fallbackUrl = file.url;
    file.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/v1/fb.bundle";
    FileDownloader downloader({file}, Options(1));
    Run(downloader);
    EXPECT_TRUE(downloader.Succeeded()) << downloader.Error();
    ExpectInCache(file.name);
    // Attempts at the main address never reach the development server, so the one recorded request
    // is the fallback's.
    EXPECT_EQ(RequestsFor("v1/fb.bundle").size(), 1u);
}

TEST_F(FileDownloaderTest, TimesOutASilentServerAndRetries) {
    DownloadFile file = AddFile("v1/slow.bundle", 1000);
    std::string error;
    // The first answer is held for 4 seconds, well beyond the timeout of 1 second set below; the
    // final 1 limits the stall to one request, so the retry is answered normally.
    ASSERT_TRUE(server_->AddFault("stall:v1/slow.bundle:4:1", error)) << error;
    DownloaderOptions options = Options(1);
    options.timeoutSeconds = 1;
    ScopedLogCapture log;
    {
        FileDownloader downloader({file}, options);
        Run(downloader);
        EXPECT_TRUE(downloader.Succeeded()) << downloader.Error();
    }
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "too slow"));
    server_->Stop();  // ends the stalled first answer, which is recorded when it ends
    EXPECT_EQ(RequestsFor("v1/slow.bundle").size(), 2u);
}

// Runs `body` with writes made impossible: a folder without write permission (as an ordinary
// user: root ignores permissions, so the effective user becomes "nobody" meanwhile), or a file
// size limit far below the file.
void WithWriteFailure(bool permission, const fs::path& folder, const std::function<void()>& body) {
    if (permission) {
        fs::create_directories(folder);
        // Reading and entering stay allowed, so the folder can still be listed and only creating
        // files in it fails.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        bool root = ::geteuid() == 0;
        if (root) {
            // Only the effective user changes; the real user stays root, which is what allows the
            // switch back after the body.
            ASSERT_EQ(::seteuid(65534), 0);
        }
        body();
        if (root) {
            ASSERT_EQ(::seteuid(0), 0);
        }
    } else {
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Lowers the soft limit only. The hard limit is untouched, so the old value can be set
        // again without special rights.
        small.rlim_cur = 64 * 1024;
        // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignoring it
        // turns this into a failed write with an error code, so it has to be in place before the
        // limit.
        auto previous = ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        body();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, previous);
    }
}

TEST_F(FileDownloaderTest, WriteFailuresFailTheFileAndRemoveThePart) {
    struct Case {
        bool permission;
        const char* fragment;
    };
    for (const Case& c : {Case{true, "Permission denied"}, Case{false, "File too large"}}) {
        SCOPED_TRACE(c.fragment);
        // Must come before the limit is lowered: it writes 300000 bytes itself, far more than the
        // 65536 allowed then.
        DownloadFile file = AddFile("locked/z.bundle", 300000);
        Recorder recorder;
        // Starts as true, so the check below also fails if the body never ran.
        bool succeeded = true;
        WithWriteFailure(c.permission, cache_ / "locked", [&] {
            // Lives only inside the body, so it is gone before permissions or limits are restored;
            // the recorder outside keeps its reports.
            FileDownloader downloader({file}, Options(0));
            recorder.Attach(downloader);
            Run(downloader);
            succeeded = downloader.Succeeded();
        });
        EXPECT_FALSE(succeeded);
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_NE(recorder.errors[0].second.find(c.fragment), std::string::npos) << recorder.errors[0].second;
        EXPECT_EQ(recorder.events.back(), "over false");
        EXPECT_EQ(ListFiles(cache_), std::vector<std::string>{});
        // Gives the owner write permission back; without it, an ordinary user could not remove
        // what is in the folder.
        fs::permissions(cache_ / "locked", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(cache_);
    }
}

TEST_F(FileDownloaderTest, CancelEndsTheBatchWithoutFurtherNotifications) {
    DownloadFile fast = AddFile("v1/fast.bundle", 1000);
    DownloadFile slow = AddFile("v1/stuck.bundle", 1000);
    std::string error;
    ASSERT_TRUE(server_->AddFault("stall:v1/stuck.bundle:10", error)) << error;
    FileDownloader downloader({fast, slow}, Options(0));
    Recorder recorder;
    recorder.Attach(downloader);
    downloader.BeginDownload();
    // Waits for the fast file, so that the cancel meets a batch with one file finished and one
    // still held by its stall of 10 seconds.
    ASSERT_TRUE(
        RunFrames([&] { return downloader.CurrentDownloadCount() == 1; }, [&] { downloader.Update(); }));
    downloader.CancelDownload();
    // Checked without another Update: cancelling takes effect before CancelDownload returns.
    EXPECT_TRUE(downloader.IsDone());
    EXPECT_FALSE(downloader.Succeeded());
    EXPECT_EQ(downloader.Error(), "download cancelled");
    size_t seen = recorder.events.size();
    // A cancelled batch cannot be started again: neither this call nor the updates that follow may
    // add an event.
    downloader.BeginDownload();
    for (int i = 0; i < 20; ++i) {
        downloader.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(recorder.events.size(), seen);
    EXPECT_EQ(recorder.overCalls, 0);
    // A file finished before the cancel still counts as downloaded.
    EXPECT_EQ(downloader.DownloadedNames(), std::vector<std::string>{"v1/fast.bundle"});
}

TEST_F(FileDownloaderTest, ACallbackMayDestroyTheDownloader) {
    std::vector<DownloadFile> files = {AddFile("v1/k1", 100), AddFile("v1/k2", 100)};
    auto downloader = std::make_unique<FileDownloader>(files, Options(0));
    int starts = 0;
    // The reset destroys the downloader while its Update is still on the stack, together with this
    // very callback. Update must therefore touch no member after the call, and the counter is
    // raised before the reset.
    downloader->onStartDownloadFile = [&](const std::string&, uint64_t) {
        ++starts;
        downloader.reset();
    };
    downloader->BeginDownload();
    ASSERT_TRUE(RunFrames([&] { return downloader == nullptr; }, [&] { downloader->Update(); }));
    // Two files were queued, so a downloader that went on after its destruction could report a
    // second start.
    EXPECT_EQ(starts, 1);

    auto second = std::make_unique<FileDownloader>(files, Options(0));
    bool over = false;
    // The same must hold for the last notification of a batch, which comes from another point in
    // the downloader's work.
    second->onDownloadOver = [&](bool) {
        over = true;
        second.reset();
    };
    second->BeginDownload();
    ASSERT_TRUE(RunFrames([&] { return second == nullptr; }, [&] { second->Update(); }));
    EXPECT_TRUE(over);
}

}  // namespace
}  // namespace tessary
