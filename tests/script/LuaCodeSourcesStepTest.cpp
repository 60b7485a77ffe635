// [script] the content build's script step: a packed repository, loaded back through the real package
// service (play mode 1), decodes module by module to the source texts; require runs from it.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ScriptTestUtil.h"
#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/FileStreamDecryption.h"
#include "platform/assetpkg/StreamingAssetsHelper.h"
#include "platform/assetpkg/pack/PackConfig.h"
#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"
#include "script/LuaCodeEncryDataRepository.h"
#include "script/LuaCodeSourcesStep.h"

namespace tessary::test {
namespace {

// Packs a small script tree with ContentBuilder and LuaCodeSourcesStep, opens the result offline
// and runs Lua from it. The fixture writes the sources; after that the order is Pack, Open,
// BindReader, because Open reads what Pack put in builtin and BindReader ties LuaReader to the
// package Open returned. The package service and StreamingAssetsHelper are static state, which the
// destructor shuts down or resets after each test. These scripts cover a nested folder, non-ASCII
// text and, in Util.lua, a leading byte order mark.
const std::map<std::string, std::string> kScripts = {
    {"Assets/LuaAssets/App/Main.lua",
     "-- 入口\nMain = {}\nfunction Main.Start() return '开始游戏' end\nreturn Main\n"},
    {"Assets/LuaAssets/App/Util.lua", "\xEF\xBB\xBFreturn { name = 'util', emoji = '🎲' }\n"},
    {"Assets/LuaAssets/share_battle/Fight.lua", "return 'fight'\n"},
};

class LuaCodeSourcesStepTest : public ReaderTest {
protected:
    LuaCodeSourcesStepTest() {
        for (const auto& [address, text] : kScripts) WriteFile(src / address, text);
        // Lies outside Assets/LuaAssets; if the step picked it up, the comparison of the whole
        // decoded map would fail.
        WriteFile(src / "Assets/Data/Config.txt", "not a script");
        // The raw string is split around the pass and ends just after its opening quote. The
        // passFrom settings find the pass here at /scripts/rc4Pass.
        WriteFile(src / "settings.json", R"({"scripts": {"rc4Pass": ")" + std::string(kTestPass) + R"("}})");
    }
    ~LuaCodeSourcesStepTest() override {
        // The destructor body runs before the members are destroyed, so the service goes down
        // while the TempDir members are still alive.
        AssetPackageService::Destroy();
        AssetPackageService::SetSettings({});
        StreamingAssetsHelper::Reset();
    }

    // Packs the tree with the given "luaScripts" settings; false with the build error.
    bool Pack(const nlohmann::json& step, std::string& error) {
        nlohmann::json config = {
            {"packageName", "Main"},
            {"scramblingKey", "Tsry"},
            {"bundles", {{{"name", "lua"}, {"folders", {"Assets/LuaAssets"}}, {"tags", {"Base"}}}}},
            {"defaultBundle", {{"name", "misc"}, {"tags", {"Base"}}}}};
        // A null step leaves the section out altogether, which differs from an empty object: the
        // first builds, the second fails for want of a pass.
        if (!step.is_null()) config["extensions"] = {{"luaScripts", step}};
        WriteFile(src / "pack.json", config.dump());
        PackConfig pack;
        if (!PackConfig::Load(src / "pack.json", pack, error)) return false;
        ContentBuilder builder;
        builder.AddStep(std::make_unique<LuaCodeSourcesStep>());
        BuildOptions options;
        options.repositoryDir = repo.Path();
        // Counts up with each call, so several Pack calls in one test build versions "1", "2" and
        // so on into the same repo folder.
        options.version = std::to_string(++version);
        options.builtinDir = builtin.Path();
        BuildReport report;
        return builder.Build(pack, options, report, error);
    }

    // The built-in content, opened offline as a client would.
    std::shared_ptr<AssetPackage> Open() {
        // The same string that Pack writes as scramblingKey; change the two together.
        BundleStream::KEY = "Tsry";
        StreamingAssetsHelper::Reset();
        AssetPackageService::Initialize();
        AssetPackageService::SetSettings({data.Path(), builtin.Path(), {}, {}});
        auto package = AssetPackageService::CreatePackage("Main");
        InitializeParameters p;
        p.playMode = EPlayMode::OfflinePlayMode;
        p.decryptionServices = std::make_shared<FileStreamDecryption>();
        auto op = package->InitializeAsync(p);
        // Update drives the operation forward. The cap of 1000 rounds turns a stuck operation into
        // a failed status check instead of a hang.
        for (int i = 0; i < 1000 && !op->IsDone(); ++i) AssetPackageService::Update();
        EXPECT_EQ(op->Status(), EOperationStatus::Succeed) << op->Error();
        return package;
    }

    // LuaReader in bundle mode on the package.
    void BindReader(const std::shared_ptr<AssetPackage>& package) {
        LuaReaderHooks hooks;
        // Captures the shared pointer by value, so the package lives at least as long as the
        // hooks.
        hooks.loadLuaAsset = [package](const std::string& folder,
                                       const std::string& name) -> std::shared_ptr<const TextAsset> {
            auto handle = package->LoadAssetSync("Assets/" + folder + "/" + name, "text");
            // Taken before the handle is released; the returned shared pointer holds its own
            // reference to the text.
            auto text = handle ? handle->GetAssetObject<TextAsset>() : nullptr;
            if (handle) handle->Release();
            return text;
        };
        hooks.loadAsset = [package](const std::string& folder,
                                    const std::string& name) -> std::shared_ptr<const DataAsset> {
            auto handle = package->LoadAssetSync("Assets/" + folder + "/" + name, "data");
            return handle ? handle->GetAssetObject<DataAsset>() : nullptr;
        };
        hooks.assetbundleMode = [] { return true; };
        LuaReader::SetHooks(std::move(hooks));
    }

    // Pack reads src and writes to repo and builtin; Open is given only data and builtin.
    TempDir src, repo, builtin, data;
    int version = 0;
    ScopedLogCapture log;
};

TEST_F(LuaCodeSourcesStepTest, APackedRepositoryDecodesModuleByModuleToTheSources) {
    std::string error;
    // The file name is relative: settings.json sits beside pack.json in src.
    ASSERT_TRUE(Pack({{"passFrom", {{"file", "settings.json"}, {"pointer", "/scripts/rc4Pass"}}}}, error))
        << error;
    auto package = Open();
    // No source file has this name; the build step adds the asset to the bundle.
    auto handle = package->LoadAssetSync("Assets/LuaAssets/LuaCodeSources.asset", "data");
    ASSERT_TRUE(handle && handle->GetAssetObject<DataAsset>()) << (handle ? handle->LastError() : "");
    auto repository = handle->GetAssetObject<DataAsset>()->TypedRecord<LuaCodeEncryDataRepository>();
    ASSERT_TRUE(repository) << "the data-record hook built the typed repository";

    // Maps make the comparison independent of record order, while equality still catches a missing
    // or extra module.
    std::map<std::string, std::string> decoded;
    for (const auto& record : repository->LuaCodeEncryDatas) decoded[record->FunctionKey] = record->LuaCode();
    std::map<std::string, std::string> expected;
    // Copies each pair so the mark can be cut from the text: the step is expected to drop the
    // three bytes EF BB BF before encoding.
    for (auto [address, text] : kScripts) {
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        expected[LuaCodeSourcesStep::ModuleKey(address, "Assets/LuaAssets")] = text;
    }
    EXPECT_EQ(decoded, expected);
    // Pins one key literally. The expected keys come from ModuleKey itself, so a mistake there
    // could appear on both sides and go unnoticed above.
    EXPECT_EQ(decoded.count("App.Main"), 1u);

    // The scripts are text assets too, and require takes them from there.
    BindReader(package);
    EXPECT_TRUE(LuaReader::VerifyLuaFunction("share_battle.Fight"));
    LuaEnv env;
    env.AddLoader(&LuaReader::RepositoryLoader);
    // Requires one module with a slash and one with a dot, since both spellings must resolve.
    // Main.Start() works without keeping the result of require because Main.lua sets a global.
    LuaResult r = env.DoString("require('App/Main') return Main.Start(), require('App.Util').emoji");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values[0].AsString(), "开始游戏");
    EXPECT_EQ(r.values[1].AsString(), "🎲");
    EXPECT_EQ(LuaReader::DecodeRepository().failed, 0u);
}

TEST_F(LuaCodeSourcesStepTest, WithoutTextAssetsTheScriptsRunFromTheEncryptedRepositoryOnly) {
    std::string error;
    ASSERT_TRUE(Pack({{"pass", kTestPass}, {"textAssets", false}}, error)) << error;
    auto package = Open();
    auto plain = package->LoadAssetSync("Assets/LuaAssets/App/Main", "text");
    // Passes with no handle at all or with a handle that holds no object.
    EXPECT_FALSE(plain && plain->GetAssetObject()) << "no plain copy of the script ships";
    BindReader(package);
    LuaEnv env;
    env.AddLoader(&LuaReader::RepositoryLoader);
    // With no text asset to load, the source can only come from the encrypted repository.
    LuaResult r = env.DoString("require('App.Main') return Main.Start()");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values[0].AsString(), "开始游戏");
}

TEST_F(LuaCodeSourcesStepTest, BadSettingsAndClashingScriptsFailTheBuild) {
    std::string error;
    EXPECT_TRUE(Pack(nullptr, error)) << "without its section the step does nothing: " << error;

    struct Case {
        nlohmann::json settings;
        const char* problem;
    };
    // Each entry breaks one thing: no pass, a pass of 5 characters instead of 16, a pointer that
    // leads nowhere, a file that does not exist, and a string where textAssets needs a boolean.
    const Case cases[] = {
        {nlohmann::json::object(), "no pass string"},
        {{{"pass", "short"}}, "16 characters"},
        {{{"passFrom", {{"file", "settings.json"}, {"pointer", "/scripts/none"}}}},
         "has no text at /scripts/none"},
        {{{"passFrom", {{"file", "missing.json"}, {"pointer", "/x"}}}}, "cannot read"},
        {{{"pass", kTestPass}, {"textAssets", "yes"}}, "\"textAssets\" has the wrong type"},
    };
    for (const Case& c : cases) {
        // Empties the message so that text from the previous case cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(Pack(c.settings, error)) << c.settings.dump();
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // Counts most where the real pass is within reach: the last case carries it in its
        // settings, and the third reads a file that contains it.
        EXPECT_EQ(error.find(kTestPass), std::string::npos) << "the pass never shows in errors";
    }

    // Folder separators become dots in a key, so App.Main.lua and the existing App/Main.lua both
    // map to App.Main.
    WriteFile(src / "Assets/LuaAssets/App.Main.lua", "return 0");
    EXPECT_FALSE(Pack({{"pass", kTestPass}}, error));
    EXPECT_NE(error.find("have the same module key App.Main"), std::string::npos) << error;
    // Removed so that the next build fails because of Bad.lua and not the clash.
    std::filesystem::remove(src / "Assets/LuaAssets/App.Main.lua");

    WriteFile(src / "Assets/LuaAssets/Bad.lua", "return '\xFF'");
    EXPECT_FALSE(Pack({{"pass", kTestPass}}, error));
    EXPECT_NE(error.find("Bad.lua is not valid UTF-8"), std::string::npos) << error;
}

}  // namespace
}  // namespace tessary::test
