// [assetpkg] online play mode against a loopback repository: version, manifest,
// downloads by tag, version updates, and what an interruption leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "PackFixture.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/FileStreamDecryption.h"
#include "platform/assetpkg/GameQueryServices.h"
#include "platform/log/LogSinks.h"
#include "platform/web/DevServer.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Appends the file name to a fixed base. The fixture passes the same base as main and fallback, so
// a second attempt asks for the same path again, and the tests can count both attempts under one
// path.
class HostServices : public IRemoteServices {
public:
    HostServices(std::string main, std::string fallback)
        : main_(std::move(main)), fallback_(std::move(fallback)) {}
    std::string GetRemoteMainURL(const std::string& fileName) override { return main_ + "/" + fileName; }
    std::string GetRemoteFallbackURL(const std::string& fileName) override {
        return fallback_ + "/" + fileName;
    }

private:
    std::string main_, fallback_;
};

// Gives each test its own source tree, data folder and repository folder under one shared server
// root. The folders and settings_ outlive Stop(), so Stop() followed by Start() acts as a client
// restart over the same cache.
class OnlinePackageTest : public ::testing::Test {
protected:
    // One server for the suite: stopping one waits for its kept-alive connections to time out.
    static void SetUpTestSuite() {
        serverRoot_ = new TempDir();
        // URLs are built from BaseUrl() once this server runs, so no test assumes an address.
        server_ = new DevServer(serverRoot_->Path());
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
    }
    static void TearDownTestSuite() {
        // The server goes first because it serves files out of the folder that deleting
        // serverRoot_ removes.
        delete server_;
        delete serverRoot_;
    }

    void SetUp() override {
        // Naming the folder after the running test keeps the versions and the counted request
        // paths of different tests apart on the shared server.
        repo_ = serverRoot_->Path() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(repo_);
        tree_ = testing::MakeSourceTree(src_.Path());
        testing::Pack(tree_, repo_, "100");
        // Faults and recorded requests live in the shared server, so leftovers of an earlier test
        // would otherwise fire or be counted in this one.
        server_->ClearFaults();
        server_->ClearRequests();
        settings_.writableDataFolder = data_.Path();
    }
    // The address of one version's folder: in BuiltinFilesAreNotDownloaded, Url("100") is the
    // server's base followed by "/BuiltinFilesAreNotDownloaded/100".
    std::string Url(const std::string& version) const {
        return server_->BaseUrl() + "/" + fs::path(repo_).filename().string() + "/" + version;
    }
    // The same location relative to the server root and without a leading slash, which is the form
    // that the request log and the fault rules match on.
    std::string Path(const std::string& version, const std::string& file) const {
        return fs::path(repo_).filename().string() + "/" + version + "/" + file;
    }

    // One start of the client: the service, the package initialised online against version `host`.
    std::shared_ptr<AssetPackage> Start(const std::string& host) {
        // Call Stop() before a second Start(): the assignment builds the new scope before it
        // destroys the old one, whose destructor would then shut down the service that was just
        // initialised.
        service_ = std::make_unique<testing::ServiceScope>(settings_);
        InitializeParameters p;
        p.playMode = EPlayMode::HostPlayMode;
        p.decryptionServices = std::make_shared<FileStreamDecryption>();
        p.buildinQueryServices = std::make_shared<GameQueryServices>();
        const std::string base = Url(host);
        p.remoteServices = std::make_shared<HostServices>(base, base);
        return testing::InitPackage("Main", p);
    }
    // Shuts the service down by destroying its scope. The files under data_ stay, and the next
    // Start() finds them.
    void Stop() { service_.reset(); }

    // Brings the package to the repository's newest version and downloads `tags`; returns the downloader.
    std::shared_ptr<ResourceDownloaderOperation> Update(AssetPackage& package,
                                                        const std::vector<std::string>& tags) {
        // The order is fixed: the version names the manifest to fetch, and the manifest has to be
        // active before a downloader can work out which bundles are missing. Nothing here saves
        // the version, so a test chooses whether to call SavePackageVersion() afterwards. Failures
        // are recorded with EXPECT and the sequence carries on.
        auto version = package.RequestPackageVersionAsync();
        EXPECT_TRUE(testing::Await(version)) << version->Error();
        auto manifest = package.UpdatePackageManifestAsync(version->PackageVersion());
        EXPECT_TRUE(testing::Await(manifest)) << manifest->Error();
        auto downloader = package.CreateResourceDownloader(tags, 10, 3, 60);
        downloader->BeginDownload();
        EXPECT_TRUE(testing::Await(downloader)) << downloader->Error();
        return downloader;
    }

    // Counts exact path matches since the last ClearRequests(). Requests answered with an injected
    // fault count too, which is how a repeated attempt shows up as 2.
    size_t RequestsFor(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : server_->Requests()) n += r.path == path ? 1 : 0;
        return n;
    }

    // Matches on the ending alone because bundle file names carry a part that the tests do not
    // know in advance; manifest and version requests are left out.
    size_t BundleRequests() const {
        size_t n = 0;
        for (const auto& r : server_->Requests()) n += r.path.ends_with(".bundle") ? 1 : 0;
        return n;
    }

    // A failed load comes back as its error between angle brackets instead of an empty string.
    // Comparisons then print the reason, and a leading '<' tells failure from content.
    std::string Text(AssetPackage& package, const std::string& address) {
        auto handle = package.LoadAssetSync(address, "text");
        auto text = handle->GetAssetObject<TextAsset>();
        return text ? text->Text() : "<" + handle->LastError() + ">";
    }

    static TempDir* serverRoot_;
    static DevServer* server_;
    TempDir src_, data_;
    std::string repo_;
    testing::SourceTree tree_;
    // Handed over when a service scope is built, so a change takes effect at the next start and
    // not in a running one.
    AssetServiceSettings settings_;
    // Declared last so that it is destroyed first: the service shuts down while the data and
    // source folders still exist.
    std::unique_ptr<testing::ServiceScope> service_;
};

TempDir* OnlinePackageTest::serverRoot_ = nullptr;
DevServer* OnlinePackageTest::server_ = nullptr;

// Follows a first start from an empty data folder through to an offline restart. The checks before
// and after each step show which step changes what: loading the manifest activates the version,
// downloading fills the cache, and saving makes the version last.
TEST_F(OnlinePackageTest, VersionManifestDownloadByTagThenLoad) {
    auto package = Start("100");
    ASSERT_TRUE(package);
    EXPECT_EQ(package->GetPackageVersion(), "") << "no local content yet";

    auto version = package->RequestPackageVersionAsync(true, 60);
    ASSERT_TRUE(testing::Await(version)) << version->Error();
    EXPECT_EQ(version->PackageVersion(), "100");
    auto manifest = package->UpdatePackageManifestAsync("100");
    ASSERT_TRUE(testing::Await(manifest)) << manifest->Error();
    EXPECT_EQ(package->GetPackageVersion(), "100");
    EXPECT_FALSE(fs::exists(data_ / "ContentCache/Main/Main.version"))
        << "not persisted by loading the manifest";
    EXPECT_TRUE(package->IsNeedDownloadFromRemote("Assets/UI/Readme"));
    // The tag comes from the maps entry in pack.json, the one bundle there without the Base tag.
    EXPECT_EQ(package->GetAssetInfo("Assets/Maps/World").tags, std::vector<std::string>{"map"});

    auto downloader = package->CreateResourceDownloader({"Base"}, 10, 3, 60);
    EXPECT_EQ(downloader->TotalDownloadCount(), 2) << "ui and data carry Base";
    EXPECT_GT(downloader->TotalDownloadBytes(), 0u);
    int progressCalls = 0;
    bool over = false;
    // The callbacks are set before BeginDownload() so that no report can be missed. They capture
    // locals by reference, which works because the download is awaited in this same scope.
    downloader->onDownloadProgress = [&](int total, int current, uint64_t, uint64_t) {
        ++progressCalls;
        EXPECT_EQ(total, 2);
        EXPECT_LE(current, 2);
    };
    downloader->onDownloadOver = [&](bool succeed) { over = succeed; };
    downloader->BeginDownload();
    ASSERT_TRUE(testing::Await(downloader)) << downloader->Error();
    EXPECT_TRUE(over);
    EXPECT_GT(progressCalls, 0);
    EXPECT_EQ(downloader->DownloadedNames().size(), 2u);
    // Exactly one request for each of the two bundles, so nothing was fetched twice and maps was
    // not touched.
    EXPECT_EQ(BundleRequests(), 2u);

    EXPECT_FALSE(package->IsNeedDownloadFromRemote("Assets/UI/Readme"));
    EXPECT_EQ(Text(*package, "Assets/UI/Readme"), "hello ui");
    // Maps was not downloaded, so the load fails and Text() returns the message, which names the
    // missing tag.
    EXPECT_NE(Text(*package, "Assets/Maps/World").find("download its tags first (map)"), std::string::npos);
    // A downloader counts only what is still missing: with ui and data cached, Base leaves 0 files
    // and map leaves 1.
    EXPECT_EQ(package->CreateResourceDownloader({"Base"}, 10, 3, 60)->TotalDownloadCount(), 0);
    EXPECT_EQ(package->CreateResourceDownloader({"map"}, 10, 3, 60)->TotalDownloadCount(), 1);

    ASSERT_TRUE(package->SavePackageVersion());
    // The service is shared static state, so this scope has to end before the local one below
    // begins.
    Stop();
    // The next start comes up with the persisted version and its downloaded files, offline.
    settings_.builtinContentFolder.clear();
    testing::ServiceScope service(settings_);
    // No remote services are given here, so the content read below can only come from disk.
    InitializeParameters offline;
    offline.playMode = EPlayMode::OfflinePlayMode;
    auto again = testing::InitPackage("Main", offline);
    EXPECT_EQ(again->GetPackageVersion(), "100");
    EXPECT_EQ(Text(*again, "Assets/Data/Notes"), "data notes");
}

// A cached bundle is never trusted blindly: a flipped byte with its size and time restored fails the
// CRC-32 check of its first opening in a run and is removed; a cut file or a folder in its place is
// not taken for the cached file. Each time, the next update fetches it again.
TEST_F(OnlinePackageTest, DamagedCachedBundlesAreRemovedAndFetchedAgain) {
    {
        auto package = Start("100");
        // Only Base is fetched, so the cache holds the ui and data bundles. Damaging ui leaves
        // data as the intact one that must not be fetched again.
        Update(*package, {"Base"});
        ASSERT_TRUE(package->SavePackageVersion());
        Stop();
    }
    std::string uiBundle;
    // The file name starts with the bundle's name and an underscore, and the rest depends on the
    // build, so the file is searched for by its prefix.
    for (const auto& entry : fs::directory_iterator(data_ / "ContentCache/Main/bundles")) {
        if (entry.path().filename().string().starts_with("ui_")) uiBundle = entry.path().string();
    }
    ASSERT_FALSE(uiBundle.empty());
    const std::string good = testing::ReadFile(uiBundle);
    // Each entry damages a whole file, since the update at the end of the previous round has put
    // the good bundle back. An entry that left the cache broken after its round would spoil the
    // next one.
    const auto damages = std::vector<std::function<void()>>{
        [&] {
            // The times are read before the write, because writing the file changes them.
            struct stat before {};
            ASSERT_EQ(::stat(uiBundle.c_str(), &before), 0);
            std::string bad = good;
            // Flips the lowest bit of the middle byte, for example byte 100 of a 200-byte file, so
            // the length stays the same.
            bad[bad.size() / 2] ^= 0x01;
            testing::WriteFile(uiBundle, bad);
            // Access time first, then modification time, as utimensat expects, both with their
            // nanoseconds, so that the time stamps cannot give the change away.
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, uiBundle.c_str(), times, 0), 0);
        },
        [&] { testing::WriteFile(uiBundle, good.substr(0, good.size() / 2)); },
        [&] {
            fs::remove(uiBundle);
            // The folder has an entry inside, so a plain remove would fail on it; making room for
            // the bundle takes a recursive delete.
            fs::create_directories(fs::path(uiBundle) / "not-a-file");
        },
    };
    for (std::size_t i = 0; i < damages.size(); ++i) {
        SCOPED_TRACE(i);
        damages[i]();
        // Capturing begins before the start, so warnings given while the cache is examined are
        // caught as well as those from the first load.
        ScopedLogCapture log;
        auto package = Start("100");
        // Only a bundle was damaged. The saved version and its manifest are whole, so the package
        // still comes up at 100.
        EXPECT_EQ(package->GetPackageVersion(), "100");
        EXPECT_NE(Text(*package, "Assets/UI/Readme"), "hello ui");
        if (i == 0) {
            // Same size and time: only its checksum tells, when it is first opened.
            EXPECT_FALSE(fs::exists(uiBundle)) << "the damaged file is gone";
            EXPECT_TRUE(
                log->Contains(LogLevel::Warning, "it was removed and the next update downloads it again"))
                << log->Text();
        }
        // Drops the requests made so far, so the count below covers this round's update alone.
        server_->ClearRequests();
        auto downloader = Update(*package, {"Base"});
        // Of the two Base bundles, data is still good, which leaves 1 to fetch.
        EXPECT_EQ(downloader->TotalDownloadCount(), 1);
        EXPECT_EQ(BundleRequests(), 1u);
        EXPECT_EQ(Text(*package, "Assets/UI/Readme"), "hello ui");
        Stop();
    }
}

// Repacks the tree after changing one file, and checks that the bundles with unchanged content are
// taken from the cache even though the version is new.
TEST_F(OnlinePackageTest, SecondVersionDownloadsOnlyTheChangedBundle) {
    {
        auto package = Start("100");
        Update(*package, {"Base", "map"});
        ASSERT_EQ(BundleRequests(), 3u);
        ASSERT_TRUE(package->SavePackageVersion());
        Stop();
    }
    // Notes.txt belongs to the data bundle, so ui and maps are packed from the same input for both
    // versions.
    testing::WriteFile(src_ / "Assets/Data/Notes.txt", "data notes, second edition");
    testing::Pack(tree_, repo_, "101");
    server_->ClearRequests();

    // The argument only selects the repository folder that the addresses point to. The active
    // version still comes from the saved one, hence 100 on the next line.
    auto package = Start("101");
    EXPECT_EQ(package->GetPackageVersion(), "100");
    auto downloader = Update(*package, {"Base", "map"});
    // Three bundles carry the requested tags, two of them are already cached from version 100, and
    // 1 remains.
    EXPECT_EQ(downloader->TotalDownloadCount(), 1);
    ASSERT_EQ(downloader->DownloadedNames().size(), 1u);
    EXPECT_TRUE(downloader->DownloadedNames()[0].starts_with("data_")) << downloader->DownloadedNames()[0];
    EXPECT_EQ(BundleRequests(), 1u);
    EXPECT_EQ(Text(*package, "Assets/Data/Notes"), "data notes, second edition");

    // After the version is made permanent, the old data bundle and manifest are no longer needed.
    ASSERT_TRUE(package->SavePackageVersion());
    auto clear = package->ClearUnusedCacheFilesAsync();
    ASSERT_TRUE(testing::Await(clear)) << clear->Error();
    EXPECT_EQ(clear->DeletedCount(), 2u);
    EXPECT_FALSE(fs::exists(data_ / "ContentCache/Main/manifests/Main_100.manifest"));
    // The ui bundle is used by both versions, so clearing must have kept it although version 100
    // also named it.
    EXPECT_EQ(Text(*package, "Assets/UI/Readme"), "hello ui");
}

// Runs four starts over one cache: save 100, fetch 101 without saving, come back at 100 and then
// save 101, and confirm 101. It shows that SavePackageVersion() alone decides which version the
// next start uses.
TEST_F(OnlinePackageTest, InterruptionBeforePersistingLeavesThePreviousVersionUsable) {
    {
        auto package = Start("100");
        Update(*package, {"Base", "map"});
        ASSERT_TRUE(package->SavePackageVersion());
        Stop();
    }
    testing::WriteFile(src_ / "Assets/Maps/World.txt", "world map v2");
    testing::Pack(tree_, repo_, "101");
    {
        auto package = Start("101");
        Update(*package, {"Base", "map"});
        // The process dies here: the download finished, the version was never made permanent,
        // and unused files were not cleared.
        Stop();
    }
    {
        auto package = Start("101");
        EXPECT_EQ(package->GetPackageVersion(), "100");
        // The maps bundle of 100 has to remain beside the one of 101, because until the save it is
        // still the one in use.
        EXPECT_EQ(Text(*package, "Assets/Maps/World"), "world map v1");
        // Updating again finds every file in the cache already.
        server_->ClearRequests();
        auto downloader = Update(*package, {"Base", "map"});
        EXPECT_EQ(downloader->TotalDownloadCount(), 0);
        EXPECT_EQ(BundleRequests(), 0u);
        // No bundle was requested, so the new text comes from the file that the interrupted run
        // had stored.
        EXPECT_EQ(Text(*package, "Assets/Maps/World"), "world map v2");
        ASSERT_TRUE(package->SavePackageVersion());
        Stop();
    }
    auto package = Start("101");
    EXPECT_EQ(package->GetPackageVersion(), "101");
}

TEST_F(OnlinePackageTest, BadAnswersFailCleanlyAndFallbacksAreUsed) {
    auto package = Start("100");
    std::string error;
    // The main address fails once: the fallback answers.
    ASSERT_TRUE(server_->AddFault("fail:" + Path("100", "Main.version") + ":1", error)) << error;
    auto version = package->RequestPackageVersionAsync();
    ASSERT_TRUE(testing::Await(version)) << version->Error();
    EXPECT_EQ(version->PackageVersion(), "100");
    // One request was answered with the fault and one with the file. Both count under one path
    // because main and fallback share a base.
    EXPECT_EQ(RequestsFor(Path("100", "Main.version")), 2u);

    // The first answer for the manifest is damaged (refused by its SHA-256), the fallback's is fine.
    ASSERT_TRUE(server_->AddFault("corrupt:" + Path("100", "Main_100.manifest"), error)) << error;
    // Begins after the version step, so the warnings checked below belong to the manifest and not
    // to the failed version request.
    ScopedLogCapture log;
    auto manifest = package->UpdatePackageManifestAsync("100");
    ASSERT_TRUE(testing::Await(manifest)) << manifest->Error();
    EXPECT_EQ(RequestsFor(Path("100", "Main_100.manifest")), 2u);
    // The second request says why it was made.
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Main_100.manifest")) << log->Text();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "requesting it again")) << log->Text();
    // Removes the rules added so far, so the next failure is caused by the requested version
    // alone.
    server_->ClearFaults();

    // A version the repository does not offer fails with its reason.
    auto wrong = package->UpdatePackageManifestAsync("999");
    EXPECT_FALSE(testing::Await(wrong));
    EXPECT_NE(wrong->Error().find("not 999"), std::string::npos) << wrong->Error();
    EXPECT_EQ(package->GetPackageVersion(), "100") << "a failed update keeps the active manifest";

    // Every answer damaged: the update fails and nothing reaches the cache.
    testing::WriteFile(src_ / "Assets/UI/Readme.txt", "changed");
    testing::Pack(tree_, repo_, "102");
    auto other = std::make_shared<HostServices>(Url("102"), Url("102"));
    // Shut down first, for the reason given in Start(): the assignment on the next line would
    // otherwise destroy the old scope after the new one has been set up.
    Stop();
    service_ = std::make_unique<testing::ServiceScope>(settings_);
    InitializeParameters p;
    p.playMode = EPlayMode::HostPlayMode;
    // Start() is not used because this run works without the decryption and built-in query
    // services; it ends at the manifest and opens no bundle.
    p.remoteServices = other;
    auto fresh = testing::InitPackage("Main", p);
    // The rule answers with HTTP 500 and its count of 10 is meant to outlast the attempts, so
    // neither address delivers the manifest.
    ASSERT_TRUE(server_->AddFault("fail:" + Path("102", "Main_102.manifest") + ":10", error)) << error;
    auto failed = fresh->UpdatePackageManifestAsync("102");
    EXPECT_FALSE(testing::Await(failed));
    EXPECT_NE(failed->Error().find("HTTP status 500"), std::string::npos) << failed->Error();
    EXPECT_FALSE(fs::exists(data_ / "ContentCache/Main/manifests/Main_102.manifest"));
    // This test never saves a version, so the new start begins with none and the failed update
    // must leave it that way.
    EXPECT_EQ(fresh->GetPackageVersion(), "");
}

// Lets one of three bundles fail for good, then checks that a second downloader takes up only what
// the first did not store.
TEST_F(OnlinePackageTest, FailedDownloadKeepsWhatArrivedForTheRetry) {
    auto package = Start("100");
    auto version = package->RequestPackageVersionAsync();
    ASSERT_TRUE(testing::Await(version));
    ASSERT_TRUE(testing::Await(package->UpdatePackageManifestAsync(version->PackageVersion())));
    std::string error;
    // The wildcards cover the folder and the part of the bundle name that depends on the build; ui
    // and data are still served normally.
    ASSERT_TRUE(server_->AddFault("fail:*/maps_*.bundle:100", error)) << error;
    auto downloader = package->CreateResourceDownloader({"Base", "map"}, 1, 1, 60);
    ASSERT_EQ(downloader->TotalDownloadCount(), 3);
    std::string failedFile;
    downloader->onDownloadError = [&](const std::string& name, const std::string&) { failedFile = name; };
    downloader->BeginDownload();
    EXPECT_FALSE(testing::Await(downloader));
    EXPECT_TRUE(failedFile.starts_with("maps_")) << failedFile;
    EXPECT_FALSE(downloader->Error().empty());

    server_->ClearFaults();
    auto retry = package->CreateResourceDownloader({"Base", "map"}, 10, 3, 60);
    // How many of the other bundles arrive before the failure ends the download is not fixed, so
    // the expected number is derived: with ui and data stored it is 3 - 2 = 1, with neither stored
    // it is 3.
    EXPECT_EQ(retry->TotalDownloadCount(), 3 - static_cast<int>(downloader->DownloadedNames().size()));
    retry->BeginDownload();
    ASSERT_TRUE(testing::Await(retry)) << retry->Error();
    EXPECT_EQ(Text(*package, "Assets/Maps/World"), "world map v1");

    // Deleting the downloaded-content folder makes every file missing again.
    EXPECT_TRUE(package->ClearPackageSandbox());
    // front() has an element to return, because maps could not arrive in the first pass and so is
    // among the retry's files.
    EXPECT_FALSE(fs::exists(data_ / "ContentCache/Main/bundles/" + retry->DownloadedNames().front()));
    EXPECT_EQ(package->CreateResourceDownloader({"Base", "map"}, 10, 3, 60)->TotalDownloadCount(), 3);
    EXPECT_TRUE(package->IsNeedDownloadFromRemote("Assets/UI/Readme"));
}

// The settings name a folder of shipped content, so the package has a version and two of its
// bundles before any download.
TEST_F(OnlinePackageTest, BuiltinFilesAreNotDownloaded) {
    TempDir builtin, scratch;
    // Goes to a scratch repository, since only the built-in output is wanted and the one being
    // served was already packed in SetUp(). The source is the same, so the contents match.
    testing::Pack(tree_, scratch.Path(), "100", builtin.Path());  // the same version, shipped
    // Has to be set before Start(), which passes the settings to the service.
    settings_.builtinContentFolder = builtin.Path();
    auto package = Start("100");
    EXPECT_EQ(package->GetPackageVersion(), "100") << "the built-in version";
    auto downloader = package->CreateResourceDownloader({"Base", "map"}, 10, 3, 60);
    // pack.json lists Base under builtinTags, so ui and data are shipped and 3 - 2 = 1 is left.
    EXPECT_EQ(downloader->TotalDownloadCount(), 1) << "only maps is not shipped";
    EXPECT_EQ(Text(*package, "Assets/UI/Readme"), "hello ui");
}

// A client killed at any moment of an update either saved no version or saved one whose every file
// is in place and intact: the downloader reports the end only once the files are flushed, and the
// version is saved after that. Each round kills the updating child process a little later; the
// client side runs in child processes only (a forked child cannot use a client the parent started).
TEST_F(OnlinePackageTest, KilledUpdateNeverLeavesASavedVersionNamingAMissingFile) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not run threads in a child forked from a threaded process";
#endif
    const auto spawn = [](const std::function<bool()>& body) {
        const pid_t child = ::fork();
        // _exit ends the child on the spot. It never returns into the test, where it would go on
        // with the rounds and run destructors that delete the parent's folders. Only the exit code
        // reaches the parent: a failed EXPECT inside the child is lost, so the body has to return
        // its verdict.
        if (child == 0) ::_exit(body() ? 0 : 1);
        return child;
    };
    const auto update = [&] {
        // The child serves the repository itself (slowly, for a wider window): the kill takes both.
        DevServer server(serverRoot_->Path());
        std::string error;
        if (!server.Start(0, error) || !server.AddFault("stall:" + Path("100", "*.bundle") + ":0.05", error))
            return false;
        testing::ServiceScope service(settings_);
        InitializeParameters p;
        p.playMode = EPlayMode::HostPlayMode;
        p.decryptionServices = std::make_shared<FileStreamDecryption>();
        p.buildinQueryServices = std::make_shared<GameQueryServices>();
        // Points to the child's own server and not to server_, whose threads do not exist in a
        // forked child. The folder served is the same.
        const std::string base = server.BaseUrl() + "/" + fs::path(repo_).filename().string() + "/100";
        p.remoteServices = std::make_shared<HostServices>(base, base);
        auto package = testing::InitPackage("Main", p);
        auto version = package->RequestPackageVersionAsync();
        if (!testing::Await(version) ||
            !testing::Await(package->UpdatePackageManifestAsync(version->PackageVersion())))
            return false;
        auto downloader = package->CreateResourceDownloader(10, 3, 60);
        downloader->BeginDownload();
        // The && keeps the order under test: the version is saved only after the download has
        // succeeded, and the child exits with 0 only when both did.
        return testing::Await(downloader) && package->SavePackageVersion();
    };
    // Offline, from the cache alone: every bundle the saved version names opens and passes its CRC-32.
    const auto savedVersionIsWhole = [&] {
        AssetServiceSettings offlineSettings = settings_;
        offlineSettings.builtinContentFolder.clear();
        testing::ServiceScope service(offlineSettings);
        InitializeParameters offline;
        offline.playMode = EPlayMode::OfflinePlayMode;
        auto package = testing::InitPackage("Main", offline);
        // Reads one file out of each of the three bundles. rfind('<', 0) looks at position 0 only,
        // so the last part asks whether Text() returned an error instead of content.
        return package && Text(*package, "Assets/UI/Readme") == "hello ui" &&
               Text(*package, "Assets/Data/Notes") == "data notes" &&
               Text(*package, "Assets/Maps/World").rfind('<', 0) == std::string::npos;
    };
    // Waits for the child and accepts only a normal exit with code 0; a child ended by a signal
    // fails WIFEXITED.
    const auto exitedCleanly = [](pid_t child) {
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    int saved = 0, unsaved = 0;
    // The delays spread the kill over the whole update. 0 strikes at its very start, and -1 means
    // no kill, so that round has to end with a saved version.
    for (const int killAfterMs : {0, 40, 80, 120, 160, 220, 300, 400, -1}) {
        std::error_code ec;
        // Starts each round with an empty cache, so a version file found afterwards was written in
        // this round. With the error code, a folder that does not exist yet is no problem.
        fs::remove_all(data_ / "ContentCache", ec);
        const pid_t child = spawn(update);
        // Must stop the test when fork fails: it returns -1 then, and kill(-1, SIGKILL) would hit
        // every process this user may signal.
        ASSERT_GT(child, 0);
        if (killAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
            ::kill(child, SIGKILL);
            int status = 0;
            // After this the child is gone and can write nothing more, so the files examined below
            // no longer change.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        } else {
            ASSERT_TRUE(exitedCleanly(child)) << "the update that was not killed failed";
        }
        // The version file is the sign of a completed save. Either outcome is acceptable for a
        // killed child; only a saved version with missing content is an error.
        if (!fs::exists(data_ / "ContentCache/Main/Main.version")) {
            ++unsaved;
            continue;
        }
        ++saved;
        EXPECT_TRUE(exitedCleanly(spawn(savedVersionIsWhole))) << "killed after " << killAfterMs << " ms";
    }
    // Both outcomes must have occurred, otherwise the rounds would not have covered both sides of
    // the save.
    EXPECT_GE(saved, 1);
    EXPECT_GE(unsaved, 1);
}

}  // namespace
}  // namespace tessary
