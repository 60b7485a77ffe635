// [web] Two downloaders of one process fetching the same file at the same time: one transfer
// writes the part, the other waits for it, and both end with the truth about the file in place.
#include <gtest/gtest.h>

#include <thread>

#include "platform/web/DestinationClaim.h"
#include "platform/web/DevServer.h"
#include "platform/web/FileDownloader.h"
#include "platform/web/WebTestSupport.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using namespace webtest;

class OverlappingDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo_ = folder_.path() / "repo";
        cache_ = folder_.path() / "cache";
        server_ = std::make_unique<DevServer>(repo_);
        bytes_ = RandomBytes(300000, 7);
        WriteFile(repo_ / "v1/x.bundle", bytes_);
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
        file_.name = "v1/x.bundle";
        file_.url = server_->BaseUrl() + "/v1/x.bundle";
        file_.destinationPath = (cache_ / "v1/x.bundle").string();
        file_.size = bytes_.size();
        file_.crc32 = Crc32Of(bytes_);
        file_.sha256 = Sha256Of(bytes_);
    }

    static DownloaderOptions Options() {
        DownloaderOptions options;
        options.retryCount = 0;
        options.retryBackoffSeconds = 0.01;
        return options;
    }

    // A part of the first 100000 bytes with its resume record, as a cut transfer leaves it.
    void LeaveAPart() {
        std::string error;
        ASSERT_TRUE(server_->AddFault("cut:v1/x.bundle:100000", error)) << error;
        FileDownloader cut({file_}, Options());
        cut.BeginDownload();
        ASSERT_TRUE(RunFrames([&] { return cut.IsDone(); }, [&] { cut.Update(); }));
        ASSERT_FALSE(cut.Succeeded());
        ASSERT_EQ(fs::file_size(file_.destinationPath + ".part"), 100000u);
        server_->ClearFaults();
        server_->ClearRequests();
    }

    size_t RequestCount() { return server_->Requests().size(); }

    ScratchFolder folder_;
    fs::path repo_, cache_;
    std::unique_ptr<DevServer> server_;
    std::string bytes_;
    DownloadFile file_;
};

// The first downloader's answer is held back while the second starts on the same file (named
// with another spelling of the path); both resume the same part when nothing keeps them apart.
TEST_F(OverlappingDownloadsTest, TheSecondWaitsForTheFirstAndBothSeeTheTruth) {
    struct Case {
        const char* what;
        const char* fault;
        bool firstSucceeds;
        size_t requests;
    };
    const Case cases[] = {
        {"first completes: second takes the verified file", "stall:v1/x.bundle:0.4", true, 1},
        {"first fails: second downloads after it", "fail:v1/x.bundle:1", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cache_);
        LeaveAPart();
        std::string error;
        ASSERT_TRUE(server_->AddFault(c.fault, error)) << error;
        // The failing request is held too, so the second is sure to start while the first runs.
        if (!c.firstSucceeds) {
            ASSERT_TRUE(server_->AddFault("stall:v1/x.bundle:0.4:1", error)) << error;
        }

        DownloadFile other = file_;
        other.destinationPath = (cache_ / "v1" / "." / "x.bundle").string();
        FileDownloader first({file_}, Options());
        FileDownloader second({other}, Options());
        first.BeginDownload();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its request is being held
        second.BeginDownload();
        ASSERT_TRUE(RunFrames([&] { return first.IsDone() && second.IsDone(); }, [&] {
            first.Update();
            second.Update();
        }));

        EXPECT_EQ(first.Succeeded(), c.firstSucceeds) << first.Error();
        EXPECT_TRUE(second.Succeeded()) << second.Error();
        EXPECT_EQ(second.CurrentDownloadCount(), 1);
        EXPECT_EQ(second.CurrentDownloadBytes(), file_.size);
        EXPECT_TRUE(ReadFile(file_.destinationPath) == bytes_) << "the file in place is not the one served";
        EXPECT_FALSE(fs::exists(file_.destinationPath + ".part"));
        EXPECT_EQ(RequestCount(), c.requests);
        server_->ClearFaults();
        server_->ClearRequests();
    }
}

TEST(DestinationClaimTest, OneClaimPerNormalisedPathUntilReleased) {
    ScratchFolder folder;
    fs::create_directories(folder.path() / "a");
    std::string path = (folder.path() / "a/f.bin").string();
    DestinationClaim claim = DestinationClaim::TryClaim(path);
    ASSERT_TRUE(claim);
    EXPECT_FALSE(DestinationClaim::TryClaim((folder.path() / "a/../a/./f.bin").string()));
    EXPECT_TRUE(DestinationClaim::TryClaim((folder.path() / "a/g.bin").string()));
    DestinationClaim moved = std::move(claim);
    EXPECT_FALSE(DestinationClaim::TryClaim(path));
    moved.Release();
    EXPECT_TRUE(DestinationClaim::TryClaim(path));
}

}  // namespace
}  // namespace tessary
