// [assets] the asset manager over built-in content (play mode 1): addresses and keys, the recorded
// handles and their release by address, batch and single asynchronous loads, held script functions.
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"

namespace tessary {
namespace {

using testing::TempDir;

std::vector<std::string> Names(const std::vector<AssetPtr>& assets) {
    std::vector<std::string> names;
    // A failed load is a null entry; the marker keeps its position visible when lists are
    // compared.
    for (const auto& asset : assets) names.push_back(asset ? asset->Name() : "<none>");
    return names;
}

// Handle keys are addresses cut this way, which is why the keys expected further down carry no
// extension and why a release may name a different one.
TEST(AssetsManagerKeys, RemoveExtensionCutsFromTheLastDot) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Assets/UI/Login", "Assets/UI/Login"},
        {"Assets/UI/Login.prefab", "Assets/UI/Login"},
        {"Assets/UI/a.b.txt", "Assets/UI/a.b"},
        {"Assets/Build.v2/Login", "Assets/Build"},  // the last '.' wins even inside a folder name
        {".hidden", ""},
        {"trailing.", "trailing"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AssetsManager::RemoveExtension(text), expected) << text;
}

// Gives each test its own freshly packed content and a client started in play mode 1 over the
// built-in folder. The sources go from src_ through Pack into repo_ and builtin_; the client sees
// only builtin_ and data_.
class AssetsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Pack(testing::MakeContent(src_.Path()), repo_.Path(), "1", builtin_.Path());
        client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
        client_->Start(1);
        package_ = tessary::AssetPackageService::GetPackage(testing::kPackage);
        // A fatal failure here, or earlier inside Pack or Start, keeps the test body from running.
        ASSERT_NE(package_, nullptr);
    }
    // Ends the client while package_ is still held and the temporary folders still exist; the
    // folders are declared before client_, so they are also destroyed after it.
    void TearDown() override { client_.reset(); }

    AssetsManager& manager() { return client_->manager(); }
    // Keys in the order the handles were recorded; duplicates stay, one for each recorded load.
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const auto& entry : manager().GetHandlesList()) keys.push_back(entry.key);
        return keys;
    }

    TempDir src_, repo_, builtin_, data_;
    std::unique_ptr<testing::ClientScope> client_;
    std::shared_ptr<tessary::AssetPackage> package_;
};

// The address is "Assets/", the folder, "/" and the name; the key is that address without its
// extension. "Build/BuildDepend/UI" with "Readme.txt" gives the key
// "Assets/Build/BuildDepend/UI/Readme".
TEST_F(AssetsManagerTest, SyncLoadsFormTheAddressAndRecordEveryLoad) {
    auto text = manager().LoadAsset<TextAsset>("text", "Build/BuildDepend/UI", "Readme.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "ui notes");
    EXPECT_EQ(text->Address(), "Assets/Build/BuildDepend/UI/Readme.txt");

    // Without extension (the shader collection's form) and as the packed type.
    auto collection = manager().LoadAsset("", "Collector", "VariantCollection");
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->AssetType(), "shadervariants");

    auto sprite =
        manager().LoadAsset<tessary::ImageAsset>("sprite", "Build/BuildDepend/TextureCommon", "star.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Width(), 16);

    // A missing address gives none (logged by the service) but its handle is recorded like any other.
    tessary::ScopedLogCapture capture;
    EXPECT_EQ(manager().LoadAsset("text", "Build/BuildDepend/UI", "Missing.txt"), nullptr);
    EXPECT_TRUE(capture->Contains("Missing.txt"));

    EXPECT_EQ(Keys(),
              (std::vector<std::string>{
                  "Assets/Build/BuildDepend/UI/Readme", "Assets/Collector/VariantCollection",
                  "Assets/Build/BuildDepend/TextureCommon/star", "Assets/Build/BuildDepend/UI/Missing"}));
}

TEST_F(AssetsManagerTest, LuaAssetIsReleasedAtOnceAndNotRecorded) {
    auto script = manager().LoadLuaAsset("LuaAssets", "App/Main");
    ASSERT_NE(script, nullptr);
    EXPECT_NE(script->Text().find("function Main.Start()"), std::string::npos);
    EXPECT_TRUE(manager().GetHandlesList().empty());
    // Nothing holds it: the package may drop it.
    package_->UnloadUnusedAssets();
    // The count drops to zero although the test still holds script: it follows the package's own
    // bookkeeping, not outside references to the asset.
    EXPECT_EQ(package_->LoadedAssetCount(), 0u);
    EXPECT_EQ(manager().LoadLuaAsset("LuaAssets", "App/Nope"), nullptr);
}

// Both loads share one key, so the list acts as a stack for it: the first release takes entry 1,
// the second takes entry 0. The asset itself stays loaded until the last of its handles is gone.
TEST_F(AssetsManagerTest, TwoLoadsNeedTwoReleasesAndTheLastRecordedGoesFirst) {
    manager().LoadAsset("text", "Build/BuildDepend/UI", "Readme.txt");
    manager().LoadAsset("text", "Build/BuildDepend/UI", "Readme.txt");
    ASSERT_EQ(manager().GetHandlesList().size(), 2u);
    // Copied out of the list before any release, because the entries vanish from it and the
    // handles are still asked for their validity afterwards.
    auto first = manager().GetHandlesList()[0].handle;
    auto second = manager().GetHandlesList()[1].handle;

    manager().TryUnloadAsset("Assets/Build/BuildDepend/UI/Readme.txt");
    EXPECT_FALSE(second->IsValid());
    EXPECT_TRUE(first->IsValid());
    EXPECT_EQ(package_->LoadedAssetCount(), 1u);  // still used by the first handle

    manager().TryUnloadAsset("Assets/Build/BuildDepend/UI/Readme.txt");
    EXPECT_FALSE(first->IsValid());
    EXPECT_TRUE(manager().GetHandlesList().empty());
    // No UnloadUnusedAssets call was needed: releasing the last handle through TryUnloadAsset also
    // drops the asset, unlike the release inside LoadLuaAsset.
    EXPECT_EQ(package_->LoadedAssetCount(), 0u);

    // Nothing left to release: nothing happens.
    manager().TryUnloadAsset("Assets/Build/BuildDepend/UI/Readme.txt");
    EXPECT_TRUE(manager().GetHandlesList().empty());
}

// A release name starting with "Build/" gets "Assets/" put in front, then loses its extension and
// is compared exactly with the keys. "build/BuildDepend/UI/Readme.txt" becomes
// "Assets/build/BuildDepend/UI/Readme", which differs from the recorded key by one letter.
TEST_F(AssetsManagerTest, ReleaseAddressPrefixesAreExactAndCaseSensitive) {
    struct Case {
        std::string fullName;
        bool finds;
    };
    const Case cases[] = {
        {"Build/BuildDepend/UI/Readme.txt", true},           // relative to Assets/, with extension
        {"Build/BuildDepend/UI/Readme", true},               // and without
        {"Assets/Build/BuildDepend/UI/Readme.bytes", true},  // the key ignores the extension
        {"BUILD/BuildDepend/UI/Readme.txt", false},          // the prefix test is case-sensitive
        {"build/BuildDepend/UI/Readme.txt", false},          // accepted prefix, but the key differs in case
        {"/Build/BuildDepend/UI/Readme.txt", false},
        {"Assets/Build/BuildDepend/UI/Other.txt", false},
    };
    for (const auto& c : cases) {
        manager().LoadAsset("text", "Build/BuildDepend/UI", "Readme.txt");
        // Taken after this round's load, because misses leave their record behind: before is 1 for
        // the first four rows, then 2, 3 and 4.
        const size_t before = manager().GetHandlesList().size();
        manager().TryUnloadAsset(c.fullName);
        EXPECT_EQ(manager().GetHandlesList().size(), c.finds ? before - 1 : before) << c.fullName;
    }
}

// Counterpart to the "build/" row above: here the recorded key has the lower-case folder too, so
// the same rewriting finds it.
TEST_F(AssetsManagerTest, LowerCasePrefixIsTurnedIntoAnAssetsAddress) {
    tessary::ScopedLogCapture capture;
    manager().LoadAsset("text", "build/notes", "a.txt");  // no such asset; the handle is still recorded
    ASSERT_EQ(Keys(), std::vector<std::string>{"Assets/build/notes/a"});
    manager().TryUnloadAsset("build/notes/a.txt");
    EXPECT_TRUE(manager().GetHandlesList().empty());
}

TEST_F(AssetsManagerTest, UnloadUnuseAssetsLeavesTheRecordedHandlesAlone) {
    manager().LoadAsset("text", "Build/BuildDepend/UI", "Readme.txt");
    manager().LoadLuaAsset("LuaAssets", "App/Util");
    // The script's handle is released already, yet the script still counts as loaded until unused
    // assets are unloaded.
    EXPECT_EQ(package_->LoadedAssetCount(), 2u);
    manager().UnloadUnuseAssets();
    EXPECT_EQ(package_->LoadedAssetCount(), 1u);  // the recorded one is still used
    EXPECT_EQ(manager().GetHandlesList().size(), 1u);
    EXPECT_TRUE(manager().GetHandlesList()[0].handle->IsValid());
}

// The request order is Main, Missing, Util, but the result is Main, Util, none. A caller cannot
// match results to requests by index, and a failed entry does not say which address it stood for.
TEST_F(AssetsManagerTest, BatchResultsArriveInCompletionOrder) {
    // Already loaded assets complete at once; a failed address completes in a later frame.
    manager().LoadAsset("text", "LuaAssets", "App/Main.lua");
    // These two loads leave records of their own, so the list ends with five entries: two from
    // here and three from the batch.
    manager().LoadAsset("text", "LuaAssets", "App/Util.lua");
    std::vector<AssetPtr> results;
    int calls = 0;
    tessary::ScopedLogCapture capture;
    manager().LoadAssetAsyns("text", "LuaAssets", {"App/Main.lua", "App/Missing.lua", "App/Util.lua"},
                             [&](const std::vector<AssetPtr>& assets) {
                                 results = assets;
                                 ++calls;
                             },
                             {});
    // Even with assets already loaded, the batch does not call back inside the call itself; it
    // takes a frame.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(client_->RunUntil([&] { return calls > 0; }, 20));
    EXPECT_EQ(Names(results), (std::vector<std::string>{"Main", "Util", "<none>"}));
    // Every load recorded its handle as it completed.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Assets/LuaAssets/App/Main", "Assets/LuaAssets/App/Util",
                                                "Assets/LuaAssets/App/Main", "Assets/LuaAssets/App/Util",
                                                "Assets/LuaAssets/App/Missing"}));
    // Further frames would expose a second callback.
    for (int i = 0; i < 5; ++i) client_->Frame();
    EXPECT_EQ(calls, 1);
}

// No frame is run here, so both callbacks must have happened inside the call.
TEST_F(AssetsManagerTest, EmptyBatchCallsBackAtOnceWithAnEmptyArray) {
    tessary::LuaEnv env;
    env.DoString("seen = nil; function f(list) seen = #list end");
    auto func = env.GetGlobal<tessary::LuaFunction>("f");
    ASSERT_TRUE(func.has_value());
    bool called = false;
    manager().LoadAssetAsyns(
        "text", "LuaAssets", {}, [&](const std::vector<AssetPtr>& assets) { called = assets.empty(); },
        *func);
    EXPECT_TRUE(called);
    // seen starts as nil, so 0 proves the script function ran and got an empty table; taking the
    // length of nil would have raised an error.
    EXPECT_EQ(env.GetGlobal<int>("seen"), 0);
    EXPECT_TRUE(func->released());
}

// With no native action given, the script function alone receives the batch. Main is listed second
// but was loaded beforehand, so it comes first in the joined text.
TEST_F(AssetsManagerTest, BatchHandsTheScriptFunctionTheArrayOnceThenReleasesIt) {
    tessary::LuaEnv env;
    env.DoString(R"(
        calls = 0
        function f(list)
            calls = calls + 1
            names = {}
            for i, asset in ipairs(list) do names[i] = asset.name .. ":" .. asset.assetType end
            joined = table.concat(names, ",")
        end)");
    auto func = env.GetGlobal<tessary::LuaFunction>("f");
    ASSERT_TRUE(func.has_value());
    manager().LoadAsset("text", "LuaAssets", "App/Main.lua");  // completes first
    manager().LoadAssetAsyns("text", "LuaAssets", {"App/Util.lua", "App/Main.lua"}, {}, *func);
    ASSERT_TRUE(client_->RunUntil([&] { return env.GetGlobal<int>("calls") == 1; }, 50));
    EXPECT_EQ(env.GetGlobal<std::string>("joined"), "Main:text,Util:text");
    EXPECT_TRUE(func->released());
}

// Unlike a batch, a single load never calls the script function, so the counter stays 0; the
// function is still released, and the result reaches the native action alone.
TEST_F(AssetsManagerTest, SingleLoadCallsTheActionAndOnlyReleasesTheScriptFunction) {
    tessary::LuaEnv env;
    env.DoString("calls = 0; function f(asset) calls = calls + 1 end");
    auto func = env.GetGlobal<tessary::LuaFunction>("f");
    ASSERT_TRUE(func.has_value());

    AssetPtr got;
    bool called = false;
    manager().LoadSingleAssetAsyn(
        "data", "Build/ScriptsObject", "GameConfig.asset",
        [&](const AssetPtr& asset) {
            got = asset;
            called = true;
        },
        *func);
    ASSERT_TRUE(client_->RunUntil([&] { return called; }, 50));
    // The cast gives null for another asset type, so the assertion below guards the record access.
    // The 4 comes from the GameConfig.asset text in MakeContent.
    auto data = std::dynamic_pointer_cast<tessary::DataAsset>(got);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Record().at("maxPlayers"), 4);
    EXPECT_EQ(env.GetGlobal<int>("calls"), 0);
    EXPECT_TRUE(func->released());
    EXPECT_EQ(Keys(), std::vector<std::string>{"Assets/Build/ScriptsObject/GameConfig"});
}

TEST_F(AssetsManagerTest, SingleLoadWithOnlyAScriptFunctionCallsNothing) {
    tessary::LuaEnv env;
    env.DoString("calls = 0; function f(asset) calls = calls + 1 end");
    auto func = env.GetGlobal<tessary::LuaFunction>("f");
    ASSERT_TRUE(func.has_value());
    manager().LoadSingleAssetAsyn("text", "LuaAssets", "App/Util.lua", {}, *func);
    // There is no action to wait for, so the recorded handle serves as the sign that the load
    // completed.
    ASSERT_TRUE(client_->RunUntil([&] { return manager().GetHandlesList().size() == 1; }, 50));
    EXPECT_EQ(env.GetGlobal<int>("calls"), 0);
    EXPECT_TRUE(func->released());
}

TEST_F(AssetsManagerTest, FailedSingleLoadStillCallsBackWithNone) {
    tessary::ScopedLogCapture capture;
    bool called = false;
    // Starts as a real asset so that the null checked below can only come from the callback.
    AssetPtr got = std::make_shared<TextAsset>("placeholder");
    manager().LoadSingleAssetAsyn("text", "LuaAssets", "App/Missing.lua",
                                  [&](const AssetPtr& asset) {
                                      got = asset;
                                      called = true;
                                  },
                                  {});
    ASSERT_TRUE(client_->RunUntil([&] { return called; }, 50));
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(capture->Contains("App/Missing.lua"));
}

// Adds nothing to Behaviour; it gives the loading coroutines an owner that the test can stop.
class TestHost : public tessary::Behaviour {
    TESSARY_COMPONENT(TestHost, tessary::Behaviour)
};

TEST_F(AssetsManagerTest, LoadsRunOnTheGivenHostAndStopWithIt) {
    auto* host = client_->world().CreateObject("Host")->AddComponent<TestHost>();
    // Has to precede the loads, which start their tasks on the installed host.
    tessary::PersistentTaskHost::Install(host);
    int calls = 0;
    manager().LoadAssetAsyns("text", "LuaAssets", {"App/Main.lua", "App/Util.lua"},
                             [&](const std::vector<AssetPtr>&) { ++calls; }, {});
    manager().LoadSingleAssetAsyn("text", "LuaAssets", "App/Main.lua", [&](const AssetPtr&) { ++calls; }, {});
    // Tasks are counted per call, not per asset: the batch of two and the single load make 2.
    EXPECT_EQ(client_->world().tasks().RunningCount(), 2u);
    host->StopAllCoroutines();  // before any load completed
    // Ten frames give a task that survived the stop time to finish and show up in calls or in the
    // handle list.
    for (int i = 0; i < 10; ++i) client_->Frame();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(manager().GetHandlesList().empty());
    package_->UnloadUnusedAssets();
    EXPECT_EQ(package_->LoadedAssetCount(), 0u);  // the stopped tasks let their loads go
}

// The sound bundle carries a tag outside builtinTags, so Pack leaves it out of builtin_, and this
// client has downloaded nothing.
TEST_F(AssetsManagerTest, AssetsOfAnUndownloadedTagFailWithTheServiceError) {
    tessary::ScopedLogCapture capture;
    EXPECT_EQ(manager().LoadAsset("audio", "Build/Sound", "click.ogg"), nullptr);
    EXPECT_TRUE(capture->Contains("neither downloaded nor built in"));
}

TEST_F(AssetsManagerTest, ShutStopsTheServiceAndLoadsFailCleanly) {
    manager().Shut();
    tessary::ScopedLogCapture capture;
    EXPECT_EQ(manager().LoadAsset("text", "LuaAssets", "App/Main.lua"), nullptr);
    // With the service running, a missing address would have left a record; after Shut a failed
    // load leaves none.
    EXPECT_TRUE(manager().GetHandlesList().empty());
    bool called = false;
    manager().LoadAssetAsyns(
        "text", "LuaAssets", {"App/Main.lua"},
        [&](const std::vector<AssetPtr>& assets) { called = assets.size() == 1 && !assets[0]; }, {});
    // No frame has run: after Shut the batch calls back inside the call, with one null entry for
    // the one requested address.
    EXPECT_TRUE(called);
}

}  // namespace
}  // namespace tessary
