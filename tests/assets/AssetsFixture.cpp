/*
 * Writes a small content tree to disk, packs it with the real builder and runs one client over the
 * result. MakeContent returns the configuration path that Pack takes, and the built-in folder Pack
 * fills is then handed to ClientScope. The scope installs process-wide state (settings, current
 * application, current world) before it initialises the manager, so one scope must end before the
 * next begins. Asynchronous work advances in frames, which RunUntil repeats for Await and Start.
 */
#include "AssetsFixture.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/StreamingAssetsHelper.h"
#include "platform/assetpkg/pack/PackConfig.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/settings/Settings.h"
#include "platform/time/Clock.h"

namespace tessary::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tessary-assets-XXXXXX").string();
    // mkdtemp replaces the trailing X's in the buffer it is given, so pattern must be writable and
    // holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error_code, remove_all reports a failure through ec instead of throwing
    // filesystem_error out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeContent(const std::string& root) {
    const std::string sample = std::string(TESSARY_SOURCE_DIR) + "/sample/content/Assets/Build";
    WriteFile(root + "/Assets/LuaAssets/App/Main.lua", "Main = {}\nfunction Main.Start() end\nreturn Main\n");
    WriteFile(root + "/Assets/LuaAssets/App/Util.lua", "return {}\n");
    WriteFile(root + "/Assets/Build/BuildDepend/UI/LoginPanel.prefab",
              ReadFile(sample + "/BuildDepend/UI/LoginPanel.prefab"));
    WriteFile(root + "/Assets/Build/BuildDepend/UI/ItemCell.prefab",
              ReadFile(sample + "/BuildDepend/UI/ItemCell.prefab"));
    WriteFile(root + "/Assets/Build/BuildDepend/UI/Readme.txt", "ui notes");
    WriteFile(root + "/Assets/Build/BuildDepend/TextureCommon/star.png",
              ReadFile(sample + "/BuildDepend/TextureCommon/star.png"));
    WriteFile(root + "/Assets/Build/Sound/click.ogg", ReadFile(sample + "/Sound/click.ogg"));
    WriteFile(root + "/Assets/Build/ScriptsObject/GameConfig.asset",
              R"({"$type": "GameConfig", "maxPlayers": 4})");
    WriteFile(root + "/Assets/Collector/VariantCollection.shadervariants", R"({"shaders": []})");
    // The raw string is cut twice to splice in kPackage and kKey, the constants ClientScope also
    // puts into its default settings; pack and client must agree on both.
    WriteFile(root + "/pack.json", std::string(R"({
        "packageName": ")") + kPackage +
                                       R"(",
        "scramblingKey": ")" + kKey + R"(",
        "bundles": [
            {"name": "lua", "folders": ["Assets/LuaAssets"], "tags": ["Base"]},
            {"name": "ui", "folders": ["Assets/Build/BuildDepend/UI"], "tags": ["Base"]},
            {"name": "common", "folders": ["Assets/Build/BuildDepend/TextureCommon", "Assets/Collector"],
             "tags": ["Base"]},
            {"name": "config", "folders": ["Assets/Build/ScriptsObject"], "tags": ["Base"]},
            {"name": "sound", "folders": ["Assets/Build/Sound"], "tags": ["Sound"]}
        ],
        "builtinTags": ["Base"]
    })");
    return root + "/pack.json";
}

void Pack(const std::string& config, const std::string& repository, const std::string& version,
          const std::string& builtin) {
    tessary::PackConfig packConfig;
    std::string error;
    // ASSERT_TRUE returns from Pack alone: the caller runs on unless it checks for a fatal failure
    // itself.
    ASSERT_TRUE(tessary::PackConfig::Load(config, packConfig, error)) << error;
    tessary::BuildOptions options;
    options.repositoryDir = repository;
    options.version = version;
    options.builtinDir = builtin;
    tessary::ContentBuilder builder;
    tessary::BuildReport report;
    ASSERT_TRUE(builder.Build(packConfig, options, report, error)) << error;
}

ClientScope::ClientScope(const std::string& dataFolder, const std::string& builtinFolder,
                         const std::string& settingsFile) {
    if (settingsFile.empty()) {
        tessary::Settings::Current().Load({{"assets", {{"defaultPackage", kPackage}, {"bundleKey", kKey}}}},
                                          "test-settings.json");
    } else {
        std::string error;
        EXPECT_TRUE(tessary::Settings::Current().LoadFile(settingsFile, error)) << error;
    }
    app_.SetPersistentDataPath(dataFolder);
    app_.SetStreamingAssetsPath(builtinFolder);
    tessary::Application::SetCurrent(&app_);
    tessary::StreamingAssetsHelper::Reset();
    world_ = std::make_unique<tessary::World>(std::make_shared<tessary::ManualClock>());
    world_->AddPhaseHandler(
        tessary::FramePhase::Update, [](tessary::World&) { AssetsManager::Tick(); }, -1);
    tessary::World::SetCurrent(world_.get());
    manager_.Init();
}

// Shuts the manager while its world and application are still current, then clears statics a test
// may have set, so they do not reach the next scope. The task host can be a component of this
// world, so it is uninstalled before world_ is destroyed. A test may have called Shut already, so
// Shut must accept a second call.
ClientScope::~ClientScope() {
    manager_.Shut();
    tessary::AssetPackageService::SetSettings({});
    tessary::StreamingAssetsHelper::Reset();
    AssetsManager::SetHostServer({});
    tessary::PersistentTaskHost::Install(nullptr);
    tessary::World::SetCurrent(nullptr);
    world_.reset();
    tessary::Application::SetCurrent(nullptr);
}

void ClientScope::Frame() { world_->RunFrame(1.0 / 60); }

bool ClientScope::RunUntil(const std::function<bool()>& done, int maxFrames) {
    // done is asked before and after each frame: a condition that already holds costs no frame,
    // and one met by a frame skips the sleep. It must therefore bear repeated calls. With
    // maxFrames 0 only the final check runs.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool ClientScope::Await(const std::shared_ptr<tessary::AsyncOperationBase>& operation) {
    // A timeout fails the test through EXPECT, since ASSERT needs a void function; an operation
    // that finishes without success just returns false, so tests can expect a failure.
    EXPECT_TRUE(RunUntil([&] { return operation->IsDone(); })) << "operation did not finish";
    return operation->Status() == tessary::EOperationStatus::Succeed;
}

void ClientScope::Start(int playMode) {
    auto operation = manager_.StartOperation(playMode);
    ASSERT_NE(operation, nullptr);
    ASSERT_TRUE(Await(operation)) << operation->Error();
}

}  // namespace tessary::testing
