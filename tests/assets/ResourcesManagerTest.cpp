// [assets] ResourcesManager over the bundle-name manifest the content build writes: reference counts
// across dependencies and unloads, variants, requests served in call order, failed bundles answered
// once, bundle mode off; the manifest's own checks and the pack step's folders and dependencies.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AssetsFixture.h"
#include "assets/AssetBundleManifest.h"
#include "assets/AssetsSwitches.h"
#include "assets/BundleManifestStep.h"
#include "assets/ResourcesManager.h"
#include "platform/assetpkg/pack/PackConfig.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaEnv.h"

namespace tessary {
namespace {

using testing::TempDir;

// Folders: Build/UI/Bag and Build/Shop refer into Build/Common; Build/Hud refers to the "sd" variant
// of Build/Icons; Build/Later ships in a tag that is not built in.
std::string MakeBundleContent(const std::string& root, const std::string& extra = {}) {
    const std::string a = root + "/Assets/Build/";
    testing::WriteFile(a + "UI/Bag/Bag.prefab", R"({"name": "Bag"})");
    // The reference is a plain asset path inside the data record, here with its file extension.
    // The planner turns it into a dependency of the Bag folder on Build/Common.
    testing::WriteFile(a + "UI/Bag/BagData.asset", R"({"icon": "Assets/Build/Common/star.txt"})");
    testing::WriteFile(a + "Common/star.txt", "star");
    // Here the same file is named without its extension. Both spellings have to resolve, because
    // the pack step test expects build_common.vexa3d as the one dependency of Bag and of Shop.
    testing::WriteFile(a + "Shop/Shop.asset", R"({"icon": "Assets/Build/Common/star"})");
    // What follows the dot in the folder name becomes the variant, so these two folders give
    // build_icons.hd.vexa3d and build_icons.sd.vexa3d, which hold the same file name with
    // different text.
    testing::WriteFile(a + "Icons.hd/i.txt", "hd");
    testing::WriteFile(a + "Icons.sd/i.txt", "sd");
    testing::WriteFile(a + "Hud/Hud.asset", R"({"icons": "Assets/Build/Icons.sd/i.txt"})");
    testing::WriteFile(a + "Later/x.txt", "later");
    // The value of extra is spliced in right after the "later" entry, still inside the bundles
    // array, so a non-empty value must begin with a comma. Folders that no entry claims fall to
    // the default bundle, whose Base tag is also the built-in tag; Later has its own tag and so
    // stays out of the built-in part.
    testing::WriteFile(root + "/pack.json", std::string(R"({"packageName": ")") + testing::kPackage +
                                                R"(", "scramblingKey": ")" + testing::kKey + R"(",
        "bundles": [{"name": "later", "folders": ["Assets/Build/Later"], "tags": ["Later"]})" +
                                                extra + R"(],
        "defaultBundle": {"name": "all", "tags": ["Base"]}, "builtinTags": ["Base"],
        "extensions": {"bundleManifest": {}}})");
    return root + "/pack.json";
}

// Runs the whole build for one config file: load the config, then pack into repo with the built-in
// part going to builtin. A false return leaves the message of whichever stage failed in error.
bool PackWithManifest(const std::string& config, const std::string& repo, const std::string& builtin,
                      std::string& error) {
    PackConfig packConfig;
    if (!PackConfig::Load(config, packConfig, error)) return false;
    BuildOptions options;
    options.repositoryDir = repo;
    options.version = "1";
    options.builtinDir = builtin;
    ContentBuilder builder;
    // The manifest is written by this step, so it has to be registered before Build runs; without
    // it the client would have no bundle manifest to initialize from.
    builder.AddStep(std::make_unique<BundleManifestStep>());
    BuildReport report;
    return builder.Build(packConfig, options, report, error);
}

// Each test packs its own content, starts a client on the built-in folder and drives the manager
// mostly through Lua, as game scripts would. The client is given the data and built-in folders but
// not the repository, which is what makes Build/Later unavailable. The manager is a raw pointer to
// a component living in the client's world, so it is valid just as long as client_ is.
class ResourcesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here ends SetUp, and gtest then skips the test body but still calls
        // TearDown, which copes with a client_ that was not created yet.
        ASSERT_TRUE(PackWithManifest(MakeBundleContent(src_.Path()), repo_.Path(), builtin_.Path(), error))
            << error;
        client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
        client_->Start(1);
        manager_ = client_->world().CreateObject("Resources")->AddComponent<ResourcesManager>();
        // The Lua snippets in the tests all reach the manager through the global rm, so it must be
        // set before Initialize is called from script.
        ASSERT_TRUE(env_->SetGlobal("rm", manager_));
        Lua("rm:Initialize()");
        ASSERT_NE(manager_->manifest, nullptr);
    }
    // The Lua state goes first because its global rm refers to a component in the client's world;
    // the world must still exist while the state is closed.
    void TearDown() override {
        env_.reset();
        client_.reset();
    }

    // Runs a snippet and gives back its first return value as text. A script error is recorded as
    // a test failure without stopping the test, and it yields an empty string, as does a snippet
    // that returns nothing, so a comparison around the call fails as well.
    std::string Lua(const std::string& code) {
        LuaResult result = env_->DoString(code);
        EXPECT_TRUE(result.ok) << result.error;
        return result.ok && !result.values.empty() ? result.values[0].AsString() : std::string();
    }

    // Members are destroyed in reverse order, so the folders, declared first, outlive the client
    // and the Lua state that work with files in them.
    TempDir src_, repo_, builtin_, data_;
    std::unique_ptr<testing::ClientScope> client_;
    std::unique_ptr<LuaEnv> env_ = std::make_unique<LuaEnv>();
    ResourcesManager* manager_ = nullptr;
};

TEST_F(ResourcesManagerTest, ReferenceCountsFollowDependenciesAndNeverGoBelowZero) {
    Lua(R"(
        function counts()
            return string.format("bag=%d shop=%d common=%d", rm:GetReferencedCount("Build/UI/Bag"),
                rm:GetReferencedCount("Build/Shop"), rm:GetReferencedCount("Build/Common"))
        end)");
    // The folder path and the full bundle name are two spellings of one bundle, so both loads land
    // on the same count. Each load also adds one to the dependency: Bag goes 0, 1, 2 and Common
    // follows with 0, 1, 2.
    EXPECT_EQ(
        Lua("rm:LoadAssetBundle('Build/UI/Bag') rm:LoadAssetBundle('build_ui_bag.vexa3d') return counts()"),
        "bag=2 shop=0 common=2");
    // Loading Shop lifts Common from 2 to 3, and one unload of Bag takes it back to 2, leaving one
    // reference from Bag and one from Shop.
    EXPECT_EQ(Lua("rm:LoadAssetBundle('Build/Shop') rm:UnloadAssetBundle('Build/UI/Bag') return counts()"),
              "bag=1 shop=1 common=2");
    {
        // Common is held by Bag and Shop: an unload of its own would strand them.
        ScopedLogCapture log;
        // The refused unload must leave all the counts as they were, including Common's own, and
        // say why in a warning.
        EXPECT_EQ(Lua("rm:UnloadAssetBundle('Build/Common') return counts()"), "bag=1 shop=1 common=2");
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "build_common.vexa3d is still used"));
    }
    // The second unload matches the second load, so Bag reaches 0 and is dropped; Common keeps the
    // one reference that Shop holds.
    EXPECT_EQ(Lua("rm:UnloadAssetBundle('Build/UI/Bag') return counts()"), "bag=0 shop=1 common=1");
    EXPECT_FALSE(manager_->IsLoaded("Build/UI/Bag"));
    // The recorded dependency list has to go together with the bundle, or a later load would start
    // from a stale entry.
    EXPECT_EQ(manager_->m_Dependencies.count("build_ui_bag.vexa3d"), 0u);
    // Nobody loaded Common directly, so releasing Shop, its last user, releases it too and the map
    // of loaded bundles ends up empty.
    EXPECT_EQ(Lua("rm:UnloadAssetBundle('Build/Shop') return counts()"), "bag=0 shop=0 common=0");
    EXPECT_TRUE(manager_->m_LoadedAssetBundles.empty());
    ScopedLogCapture log;
    // An unload at zero is a warning and no change. If it went to -1, the next load would bring
    // the count to 0 and the bundle would look unused while in use.
    EXPECT_EQ(Lua("rm:UnloadAssetBundle('Build/Shop') return counts()"), "bag=0 shop=0 common=0");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "build_shop.vexa3d is not loaded"));
}

TEST_F(ResourcesManagerTest, LoadAssetCountsOneReferenceAndNamesTheAssetByStem) {
    // BagData finds BagData.asset without its extension. The second call returns nil for the
    // asset, yet it opened the bundle and so still counts: two calls, two references. A caller
    // that gets nil for a missing asset therefore has an unload to make as well.
    EXPECT_EQ(Lua(R"(
        local data = rm:LoadAsset("data", "Build/UI/Bag", "BagData")
        local missing = rm:LoadAsset("data", "Build/UI/Bag", "Nothing")
        return string.format("%s %s %d", data.name, tostring(missing), rm:GetReferencedCount("Build/UI/Bag")))"),
              "BagData nil 2");
    ScopedLogCapture log;
    // An unknown bundle is reported twice: once by the manifest lookup, which has the normalized
    // name build_nowhere.vexa3d, and once by LoadAsset, which then returns nil.
    EXPECT_EQ(Lua("return tostring(rm:LoadAsset('text', 'Build/Nowhere', 'x'))"), "nil");
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "the bundle manifest has no bundle named 'build_nowhere.vexa3d'"));
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "LoadAsset ERR=bundle build_nowhere.vexa3d could not be loaded"));
}

TEST_F(ResourcesManagerTest, PreferredVariantsReplaceDependencies) {
    // With no preferred variants set, the dependency stays as the content names it, which is the
    // sd folder.
    Lua("rm:LoadAssetBundle('Build/Hud')");
    EXPECT_TRUE(manager_->IsLoaded("build_icons.sd.vexa3d"));
    // Hud is unloaded first so that the next load works out its dependencies again under the new
    // list, and so that the sd bundle is gone before the check that it was not loaded.
    Lua("rm:UnloadAssetBundle('Build/Hud')");
    // The list is in order of preference. There is no uhd bundle, so that entry is passed over and
    // hd wins, although Hud itself refers to sd and sd is also listed.
    manager_->m_Variants = {"uhd", "hd", "sd"};
    Lua("rm:LoadAssetBundle('Build/Hud')");
    EXPECT_TRUE(manager_->IsLoaded("build_icons.hd.vexa3d"));
    EXPECT_FALSE(manager_->IsLoaded("build_icons.sd.vexa3d"));
}

TEST_F(ResourcesManagerTest, TwoRequestsInOneFrameLoadTheBundleOnceAndAreServedInCallOrder) {
    // The requests alternate between two bundles on purpose: Common, Bag, Common again under its
    // full bundle name. The Bag request passes an empty type and gets both a prefab and a data
    // record, and the unknown name in its middle must leave a nil at index 2 rather than shift
    // BagData forward.
    Lua(R"(
        served = {}
        rm:LoadAssetAsyns("text", "Build/Common", {"star"}, function(a) served[#served + 1] = "first " .. a[1]:AsTextAsset().text end)
        rm:LoadAssetAsyns("", "Build/UI/Bag", {"Bag", "Nothing", "BagData"}, function(a)
            served[#served + 1] = string.format("bag %s %s %s", a[1].name, tostring(a[2]), a[3].name) end)
        rm:LoadAssetAsyns("text", "build_common.vexa3d", {"star.txt"}, function(a)
            served[#served + 1] = "second " .. a[1]:AsTextAsset().text end))");
    // Both spellings of Common queue under one key, so the second request joins the first one's
    // queue instead of starting another load.
    EXPECT_EQ(manager_->PendingRequestCount("Build/Common"), 2u);
    // No callback may run inside the call itself; serving waits until the client runs frames.
    EXPECT_EQ(Lua("return #served"), "0");
    ASSERT_TRUE(client_->RunUntil([&] { return Lua("return #served") == "3"; }, 100));
    // Call order holds within a bundle. Both Common requests are answered together by one task, so
    // "second" comes ahead of the Bag request that was made before it.
    EXPECT_EQ(Lua("return table.concat(served, '|')"), "first star|second star|bag Bag nil BagData");
    // Common: once for its own task, once for Bag's dependency.
    EXPECT_EQ(manager_->GetReferencedCount("Build/Common"), 2);
    EXPECT_EQ(manager_->GetReferencedCount("Build/UI/Bag"), 1);
    EXPECT_EQ(manager_->PendingRequestCount("Build/Common"), 0u);
}

TEST_F(ResourcesManagerTest, RequestsForABundleThatCannotBeOpenedAreAnsweredOnceWithNothing) {
    Lua(R"(
        answers = {}
        rm:LoadAssetAsyns("text", "Build/Later", {"x"}, function(a) answers[#answers + 1] = "a" .. #a end)
        rm:LoadAssetAsyns("text", "Build/Later", {"x"}, function(a) answers[#answers + 1] = "b" .. #a end)
        rm:LoadAssetAsyns("text", "Build/Unknown", {"x"}, function(a) answers[#answers + 1] = "c" .. #a end))");
    // Capturing starts after the requests were made, so the errors checked below are ones raised
    // while the frames run.
    ScopedLogCapture log;
    ASSERT_TRUE(client_->RunUntil([&] { return Lua("return #answers") == "3"; }, 100));
    // Some frames more than needed, so that a callback answered a second time would show up as an
    // extra entry in the list.
    for (int i = 0; i < 5; ++i) client_->Frame();
    // The answers are sorted because the order between different bundles is not what is tested.
    // The digit is the length of the table passed in, so a0 means the callback did run, with an
    // empty table.
    EXPECT_EQ(Lua("table.sort(answers) return table.concat(answers, ',')"), "a0,b0,c0");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "is not downloaded yet"));
    // The two requests for Build/Later share one failed load and are reported as a group, hence
    // the 2.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "2 request(s) answered with no assets"));
    // A failed load must leave neither a queue nor a loaded entry behind, since a leftover queue
    // would hold up later requests for that bundle.
    EXPECT_TRUE(manager_->m_LoadRequests.empty());
    EXPECT_TRUE(manager_->m_LoadedAssetBundles.empty());
}

TEST_F(ResourcesManagerTest, OutsideBundleModeLoadsAreRefused) {
    // The switches are given the address of this flag, so it is static to stay valid beyond the
    // scope of the test body.
    static bool bundleMode = false;
    AssetsSwitches::Install({&bundleMode, nullptr, nullptr, nullptr, nullptr});
    ScopedLogCapture log;
    // With bundle mode off the async call answers at once: got has already changed from "none" to
    // 0 when the snippet returns, with no frame run in between.
    EXPECT_EQ(Lua(R"(
        local got = "none"
        rm:LoadAssetAsyns("text", "Build/Common", {"star"}, function(a) got = #a end)
        return tostring(rm:LoadAsset("text", "Build/Common", "star")) .. " " .. got)"),
              "nil 0");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "LoadAssetAtPath只能在Editor模式下使用！"));
    // The switches are shared by the whole process, so they are put back to empty for the tests
    // that follow.
    AssetsSwitches::Install({});
}

TEST(BundleManifestTest, DocumentsWithBadDependenciesOrNamesAreRefused) {
    // Writes one bundle entry with a single asset. The deps text goes into the JSON array as it
    // is, so callers supply the quotes themselves, as in "b".
    const auto bundle = [](const std::string& name, const std::string& deps,
                           const std::string& file = "a.txt") {
        return R"({"name": ")" + name + R"(", "folder": "Build/)" + name + R"(", "assets": [{"file": ")" +
               file + R"(", "type": "text"}], "dependencies": [)" + deps + "]}";
    };
    // Each row pairs a bundle list with a part of the expected message. In the first, a needs b
    // and b needs a, so no load order exists; in the last, the file name would lead out of the
    // bundle's folder.
    const std::pair<std::string, std::string> cases[] = {
        {bundle("a", R"("b")") + "," + bundle("b", R"("a")"), "dependency cycle"},
        {bundle("a", R"("c")"), "unknown, repeated or self dependency 'c'"},
        {bundle("a", R"("a")"), "self dependency 'a'"},
        {bundle("a", "") + "," + bundle("a", ""), "listed twice"},
        {bundle("a", "", "../x"), "needs a \"file\" name"},
    };
    for (const auto& [bundles, message] : cases) {
        std::string error;
        const auto document = nlohmann::json::parse(R"({"formatVersion": 1, "bundles": [)" + bundles + "]}");
        EXPECT_EQ(AssetBundleManifest::FromJson(document, error), nullptr) << bundles;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    std::string error;
    // A format version other than the known one is refused even though the bundle list is empty
    // and has nothing else wrong with it.
    EXPECT_EQ(
        AssetBundleManifest::FromJson(nlohmann::json::parse(R"({"formatVersion": 2, "bundles": []})"), error),
        nullptr);
}

TEST(BundleManifestTest, ThePackStepListsFoldersAndTheirReferences) {
    TempDir src, repo, builtin;
    const std::string config = MakeBundleContent(src.Path());
    PackConfig packConfig;
    std::string error;
    ASSERT_TRUE(PackConfig::Load(config, packConfig, error)) << error;
    ContentPlan plan;
    // Planning is enough here: the manifest is built from the plan alone, with no packing and no
    // client.
    ASSERT_TRUE(ContentPlanner::Plan(packConfig, packConfig.sourceRoot, plan, error)) << error;
    AssetBundleManifest manifest;
    ASSERT_TRUE(BundleManifestStep::BuildManifest(plan, ".vexa3d", "StreamingAssets", manifest, error))
        << error;
    // Names come from the folder path in lower case with slashes turned into underscores, so
    // Build/UI/Bag gives build_ui_bag.vexa3d. Later is listed as well, because the manifest covers
    // all the planned content and not just the built-in part.
    EXPECT_EQ(manifest.GetAllAssetBundles(),
              (std::vector<std::string>{"build_common.vexa3d", "build_hud.vexa3d", "build_icons.hd.vexa3d",
                                        "build_icons.sd.vexa3d", "build_later.vexa3d", "build_shop.vexa3d",
                                        "build_ui_bag.vexa3d"}));
    EXPECT_EQ(manifest.GetAllDependencies("build_ui_bag.vexa3d"),
              std::vector<std::string>{"build_common.vexa3d"});
    EXPECT_EQ(manifest.GetAllDependencies("build_shop.vexa3d"),
              std::vector<std::string>{"build_common.vexa3d"});
    EXPECT_EQ(manifest.GetAllAssetBundlesWithVariant(),
              (std::vector<std::string>{"build_icons.hd.vexa3d", "build_icons.sd.vexa3d"}));
    ASSERT_NE(manifest.Find("build_ui_bag.vexa3d"), nullptr);
    EXPECT_EQ(manifest.Find("build_ui_bag.vexa3d")->assets.size(), 2u);

    // Folders that differ only in case, or that refer to each other, fail the build.
    testing::WriteFile(src / "Assets/build/common/other.txt", "x");
    // The plan has to be made again to pick up the new file. Planning itself accepts the two
    // folders; it is BuildManifest that finds both mapping to one lower-case name.
    ASSERT_TRUE(ContentPlanner::Plan(packConfig, packConfig.sourceRoot, plan, error)) << error;
    EXPECT_FALSE(BundleManifestStep::BuildManifest(plan, ".vexa3d", "StreamingAssets", manifest, error));
    EXPECT_NE(error.find("would both become bundle build_common.vexa3d"), std::string::npos) << error;
    // The clash is removed first, otherwise the next build would stop at it again and not get as
    // far as the cycle.
    std::filesystem::remove_all(src / "Assets/build");
    // Shop already refers to Common, so this reference back closes the loop Common, Shop, Common.
    testing::WriteFile(src / "Assets/Build/Common/back.asset", R"({"to": "Assets/Build/Shop/Shop.asset"})");
    ASSERT_TRUE(ContentPlanner::Plan(packConfig, packConfig.sourceRoot, plan, error)) << error;
    EXPECT_FALSE(BundleManifestStep::BuildManifest(plan, ".vexa3d", "StreamingAssets", manifest, error));
    EXPECT_NE(error.find("dependency cycle"), std::string::npos) << error;
}

}  // namespace
}  // namespace tessary
