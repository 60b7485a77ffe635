// [assets] end to end: content packed into a repository, served on loopback, the default package
// initialised online through the manager, a tag downloaded into the cache, assets loaded by address.
#include <gtest/gtest.h>

#include <filesystem>

#include "AssetsFixture.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/log/LogSinks.h"
#include "platform/web/DevServer.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class AssetsOnlineTest : public ::testing::Test {
protected:
    // One server for the suite: stopping one waits for its kept-alive connections to time out.
    static void SetUpTestSuite() {
        serverRoot_ = new TempDir();
        server_ = new tessary::DevServer(serverRoot_->Path());
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
    }
    static void TearDownTestSuite() {
        delete server_;
        delete serverRoot_;
    }

    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        repo_ = serverRoot_->Path() + "/" + name;
        host_ = server_->BaseUrl() + "/" + name + "/1";
        config_ = testing::MakeContent(src_.Path());
        testing::Pack(config_, repo_, "1", builtin_.Path());
        server_->ClearRequests();
    }
    size_t Requests() const { return server_->Requests().size(); }

    // Version, manifest and the files of `tags`, as the update flow does.
    void Update(tessary::AssetPackage& package, const std::vector<std::string>& tags) {
        auto version = package.RequestPackageVersionAsync();
        ASSERT_TRUE(client_->Await(version)) << version->Error();
        auto manifest = package.UpdatePackageManifestAsync(version->PackageVersion());
        ASSERT_TRUE(client_->Await(manifest)) << manifest->Error();
        auto downloader = package.CreateResourceDownloader(tags, 4, 2, 30);
        downloader->BeginDownload();
        ASSERT_TRUE(client_->Await(downloader)) << downloader->Error();
        ASSERT_TRUE(package.SavePackageVersion());
    }

    static TempDir* serverRoot_;
    static tessary::DevServer* server_;
    TempDir src_, builtin_, data_;
    std::string repo_, host_, config_;
    std::unique_ptr<testing::ClientScope> client_;
};

TempDir* AssetsOnlineTest::serverRoot_ = nullptr;
tessary::DevServer* AssetsOnlineTest::server_ = nullptr;

TEST_F(AssetsOnlineTest, DownloadByTagThenLoadByAddress) {
    client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
    AssetsManager::SetHostServer(host_);
    client_->Start(2);
    auto package = tessary::AssetPackageService::GetPackage(testing::kPackage);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->GetPackageVersion(), "1");  // the built-in version

    // Built-in content loads before any download; the clip's bundle is not built in.
    EXPECT_NE(client_->manager().LoadLuaAsset("LuaAssets", "App/Main"), nullptr);
    {
        tessary::ScopedLogCapture capture;
        EXPECT_EQ(client_->manager().LoadAsset("audio", "Build/Sound", "click.ogg"), nullptr);
        EXPECT_TRUE(capture->Contains("download its tags first (Sound)"));
    }

    server_->ClearRequests();
    Update(*package, {"Sound"});
    size_t bundles = 0;
    for (const auto& request : server_->Requests()) bundles += request.path.ends_with(".bundle") ? 1 : 0;
    EXPECT_EQ(bundles, 1u);  // only the sound bundle: the rest ships built in

    AssetPtr clip;
    client_->manager().LoadSingleAssetAsyn("audio", "Build/Sound", "click.ogg",
                                           [&](const AssetPtr& asset) { clip = asset; }, {});
    ASSERT_TRUE(client_->RunUntil([&] { return clip != nullptr; }, 100));
    auto audio = std::dynamic_pointer_cast<tessary::AudioClipAsset>(clip);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->Channels(), 1);
    EXPECT_EQ(audio->Frequency(), 22050);
    EXPECT_EQ(audio->Samples(), 5512u);
    // The failed load before the download recorded a handle too; the release takes the newest one.
    ASSERT_EQ(client_->manager().GetHandlesList().size(), 2u);
    auto failed = client_->manager().GetHandlesList()[0].handle;
    client_->manager().TryUnloadAsset("Build/Sound/click.ogg");
    ASSERT_EQ(client_->manager().GetHandlesList().size(), 1u);
    EXPECT_EQ(client_->manager().GetHandlesList()[0].handle, failed);

    // A second start finds the clip in the cache, offline, with no server involved.
    client_.reset();
    server_->ClearRequests();
    client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
    client_->Start(1);
    auto again = client_->manager().LoadAsset<tessary::AudioClipAsset>("audio", "Build/Sound", "click");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Samples(), 5512u);
    EXPECT_EQ(Requests(), 0u);

    // Clearing the sandbox removes the downloaded copy: the next start cannot load it any more.
    client_->manager().ClearSandboxFolder();
    client_.reset();
    client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
    client_->Start(1);
    tessary::ScopedLogCapture capture;
    EXPECT_EQ(client_->manager().LoadAsset("audio", "Build/Sound", "click.ogg"), nullptr);
    EXPECT_NE(client_->manager().LoadLuaAsset("LuaAssets", "App/Util"), nullptr);
}

TEST_F(AssetsOnlineTest, StartOperationFailsForAnUnknownPlayModeAndCanBeRetried) {
    client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
    {
        tessary::ScopedLogCapture capture;
        auto operation = client_->manager().StartOperation(7);
        EXPECT_FALSE(client_->Await(operation));
        EXPECT_NE(operation->Error().find("play mode 7"), std::string::npos);
    }
    client_->Start(1);  // the retry initialises the same package
    EXPECT_NE(client_->manager().LoadLuaAsset("LuaAssets", "App/Main"), nullptr);
}

// The flow begins after the end of the frame that asked for it, so whatever presents it shows its
// opening state for that frame.
TEST_F(AssetsOnlineTest, StartOperationBeginsAfterTheEndOfTheFrame) {
    client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
    auto operation = client_->manager().StartOperation(1);
    EXPECT_EQ(operation->Status(), tessary::EOperationStatus::None);
    client_->Frame();
    EXPECT_NE(operation->Status(), tessary::EOperationStatus::None);
    EXPECT_TRUE(client_->Await(operation)) << operation->Error();
}

TEST_F(AssetsOnlineTest, SimulationReadsTheSourceTree) {
    tessary::AssetServiceSettings settings;
    settings.simulationSourceRoot = src_.Path();
    settings.simulationPackConfig = config_;
    tessary::AssetPackageService::SetSettings(settings);  // kept by Init
    client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
    client_->Start(0);
    testing::WriteFile(src_ / "Assets/Build/BuildDepend/UI/Readme.txt", "edited in place");
    auto text =
        client_->manager().LoadAsset<tessary::TextAsset>("text", "Build/BuildDepend/UI", "Readme.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "edited in place");
    // The clip of an undownloaded tag needs no download in simulation.
    EXPECT_NE(client_->manager().LoadAsset("audio", "Build/Sound", "click.ogg"), nullptr);
}

}  // namespace
}  // namespace tessary
