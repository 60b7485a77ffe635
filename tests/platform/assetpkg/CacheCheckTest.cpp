// [assetpkg] byte-for-byte checks of the content cache: an offline start, which has no update to
// repair what it finds, and the support check of every cached file (tessary-client --verify-cache).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "PackFixture.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/CacheCheck.h"
#include "platform/assetpkg/FileStreamDecryption.h"
#include "platform/web/DevServer.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Turns file names into addresses below one base. The fallback is the same address, so a retry
// there meets the same server.
class Repository : public IRemoteServices {
public:
    explicit Repository(std::string base) : base_(std::move(base)) {}
    std::string GetRemoteMainURL(const std::string& fileName) override { return base_ + "/" + fileName; }
    std::string GetRemoteFallbackURL(const std::string& fileName) override {
        return GetRemoteMainURL(fileName);
    }

private:
    std::string base_;
};

// Version 100 is built in; version 101 (a changed UI text) is downloaded (tag Base) and saved.
class CacheCheckTest : public ::testing::Test {
protected:
    // The order matters: version 100 is packed into the built-in folder before the text is edited,
    // and 101 is packed without that folder. The built-in content therefore stays at the old text,
    // and only the ui bundle has to be downloaded.
    void SetUp() override {
        tree_ = testing::MakeSourceTree(src_.Path());
        testing::Pack(tree_, repo_.Path(), "100", builtin_.Path());
        testing::WriteFile(fs::path(src_.Path()) / "Assets/UI/Readme.txt", "hello ui, second edition");
        testing::Pack(tree_, repo_.Path(), "101");
        server_ = std::make_unique<DevServer>(repo_.Path());
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;

        settings_.writableDataFolder = data_.Path();
        settings_.builtinContentFolder = builtin_.Path();
        // Local to SetUp, so this scope has ended before a test opens its own over the same
        // folders.
        testing::ServiceScope service(settings_);
        InitializeParameters online;
        online.playMode = EPlayMode::HostPlayMode;
        online.decryptionServices = std::make_shared<FileStreamDecryption>();
        online.remoteServices = std::make_shared<Repository>(server_->BaseUrl() + "/101");
        auto package = testing::InitPackage("Main", online);
        ASSERT_TRUE(testing::Await(package->UpdatePackageManifestAsync("101")));
        auto downloader = package->CreateResourceDownloader({"Base"}, 10, 3, 60);
        downloader->BeginDownload();
        ASSERT_TRUE(testing::Await(downloader)) << downloader->Error();
        // Writes the saved version that later offline starts and VerifyContentCaches read.
        ASSERT_TRUE(package->SavePackageVersion());
        // The full bundle name is not fixed, so the file is found by its "ui_" prefix.
        for (const auto& entry : fs::directory_iterator(data_ / "ContentCache/Main/bundles")) {
            if (entry.path().filename().string().starts_with("ui_")) uiBundle_ = entry.path().string();
        }
        ASSERT_FALSE(uiBundle_.empty());
        // Kept so that damage can be derived from the good bytes and undone between rounds.
        good_ = testing::ReadFile(uiBundle_);
    }

    // A flipped byte with the file's size and time kept: the index alone cannot tell.
    void FlipAByte() {
        struct stat before {};
        // The times have to be taken before the write below changes them.
        ASSERT_EQ(::stat(uiBundle_.c_str(), &before), 0);
        std::string bad = good_;
        bad[bad.size() / 2] ^= 0x01;
        testing::WriteFile(uiBundle_, bad);
        // Puts back the access and modification times. With the size unchanged as well, only
        // reading the content can reveal the flipped byte.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, uiBundle_.c_str(), times, 0), 0);
    }

    // Keeps the service scope in the fixture, so it outlives this call and the returned package
    // stays usable. An earlier scope must be reset first, because the new one is constructed
    // before the assignment destroys the old one.
    std::shared_ptr<AssetPackage> StartOffline() {
        service_ = std::make_unique<testing::ServiceScope>(settings_);
        InitializeParameters offline;
        offline.playMode = EPlayMode::OfflinePlayMode;
        offline.decryptionServices = std::make_shared<FileStreamDecryption>();
        return testing::InitPackage("Main", offline);
    }

    static std::string Text(AssetPackage& package, const std::string& address) {
        auto text = package.LoadAssetSync(address, "text")->GetAssetObject<TextAsset>();
        return text ? text->Text() : "<none>";
    }

    // Members are destroyed in reverse order, so the service scope and the server go before the
    // folders they use.
    TempDir src_, repo_, builtin_, data_;
    testing::SourceTree tree_;
    std::unique_ptr<DevServer> server_;
    AssetServiceSettings settings_;
    std::unique_ptr<testing::ServiceScope> service_;
    std::string uiBundle_, good_;
};

TEST_F(CacheCheckTest, AnOfflineStartPlaysTheBuiltinVersionWhenTheDownloadedOneIsDamaged) {
    {
        auto package = StartOffline();
        EXPECT_EQ(package->GetPackageVersion(), "101") << "intact: the downloaded version plays";
        EXPECT_EQ(Text(*package, "Assets/UI/Readme"), "hello ui, second edition");
        // Ends the first offline session, so that the next start examines the cache from the
        // beginning.
        service_.reset();
    }
    FlipAByte();
    auto package = StartOffline();
    ASSERT_TRUE(package->IsInitialized());
    // One damaged bundle sends the whole package back to version 100; the two versions are not
    // mixed.
    EXPECT_EQ(package->GetPackageVersion(), "100");
    EXPECT_EQ(Text(*package, "Assets/UI/Readme"), "hello ui");
    EXPECT_FALSE(fs::exists(uiBundle_)) << "the damaged file is removed";
    EXPECT_NE(testing::ReadFile(data_ / "ContentCache/Main/Main.version").find("\"101\""), std::string::npos)
        << "the saved version stays, for an online start to repair";
}

TEST_F(CacheCheckTest, AnOfflineStartWithoutBuiltinContentFailsWithTheReason) {
    FlipAByte();
    // Without built-in content there is no version to fall back to, so initialization itself must
    // fail.
    settings_.builtinContentFolder.clear();
    testing::ServiceScope service(settings_);
    InitializeParameters offline;
    offline.playMode = EPlayMode::OfflinePlayMode;
    offline.decryptionServices = std::make_shared<FileStreamDecryption>();
    auto package = AssetPackageService::CreatePackage("Main");
    // Initialized step by step, because the test needs the failed operation to read its error.
    auto init = package->InitializeAsync(offline);
    EXPECT_FALSE(testing::Await(init));
    EXPECT_NE(init->Error().find("has damaged bundles (" + fs::path(uiBundle_).filename().string()),
              std::string::npos)
        << init->Error();
}

TEST_F(CacheCheckTest, VerificationRemovesEveryKindOfDamageOnce) {
    // The four kinds are a changed byte at the same size, one byte missing, one byte extra, and a
    // non-empty folder in place of the file.
    const auto damages = std::vector<std::function<void()>>{
        [&] { FlipAByte(); },
        [&] { testing::WriteFile(uiBundle_, good_.substr(0, good_.size() - 1)); },
        [&] { testing::WriteFile(uiBundle_, good_ + "x"); },
        [&] {
            fs::remove(uiBundle_);
            fs::create_directories(fs::path(uiBundle_) / "not-a-file");
        },
    };
    for (std::size_t i = 0; i < damages.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round begins with the good bytes, and the clean check below confirms that before
        // the damage is applied.
        testing::WriteFile(uiBundle_, good_);
        std::vector<std::string> lines;
        auto say = [&](const std::string& line) { lines.push_back(line); };
        CacheVerification clean = VerifyContentCaches(data_.Path(), builtin_.Path(), say);
        EXPECT_EQ(clean.packages, 1);
        EXPECT_EQ(clean.damaged, 0);
        ASSERT_FALSE(lines.empty());
        // ui was downloaded, data (unchanged) is built in, maps (tag "map") is neither.
        EXPECT_NE(lines.back().find("version 101: bundles intact 1, damaged 0, built in 1, not downloaded 1"),
                  std::string::npos)
            << lines.back();

        damages[i]();
        lines.clear();
        CacheVerification found = VerifyContentCaches(data_.Path(), builtin_.Path(), say);
        EXPECT_EQ(found.damaged, 1);
        // Holds for the folder case too, so the removal has to take its contents along.
        EXPECT_FALSE(fs::exists(uiBundle_));
        bool named = false;
        for (const auto& line : lines)
            named = named ||
                    line.find(fs::path(uiBundle_).filename().string() + " is damaged") != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(lines);
        // Once removed, the bundle is merely not downloaded, which does not count as damage.
        EXPECT_EQ(VerifyContentCaches(data_.Path(), builtin_.Path(), say).damaged, 0) << "repaired once";
        // Normally finds nothing. It matters when a check above failed and left the folder, since
        // the next round must write a file at this path.
        fs::remove_all(uiBundle_);
    }
}

TEST_F(CacheCheckTest, AnUnusableSavedVersionIsReported) {
    testing::WriteFile(data_ / "ContentCache/Main/Main.version", "{");
    std::vector<std::string> lines;
    CacheVerification result = VerifyContentCaches(data_.Path(), builtin_.Path(),
                                                   [&](const std::string& line) { lines.push_back(line); });
    // An unreadable saved version counts as one damage and ends the report for that package: a
    // single line, with no summary of bundles.
    EXPECT_EQ(result.damaged, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the saved version is unusable"), std::string::npos) << lines[0];
    // A data folder that does not exist is no error; it just has no packages to check.
    EXPECT_EQ(VerifyContentCaches(data_.Path() + "/none", "", [](const std::string&) {}).packages, 0);
}

}  // namespace
}  // namespace tessary
