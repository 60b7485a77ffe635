// [assets] the sample game's content as committed: it packs with sample/pack.json (the key read from
// the sample settings file), its built-in part loads offline, and all of it loads in simulation.
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"

namespace tessary {
namespace {

using testing::TempDir;

const std::string kSample = std::string(TESSARY_SOURCE_DIR) + "/sample";

// Both tests share these checks; withDownloadTags adds the assets that are not built in. A failed
// ASSERT leaves just this helper, so the calling test goes on with its own checks.
void ExpectSampleAssets(AssetsManager& manager, bool withDownloadTags) {
    auto sprite =
        manager.LoadAsset<tessary::ImageAsset>("sprite", "Build/BuildDepend/TextureCommon", "star.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Width(), 16);
    EXPECT_EQ(sprite->Height(), 16);
    auto config = manager.LoadAsset<tessary::DataAsset>("data", "Build/ScriptsObject", "GameConfig.asset");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->RecordType(), "GameConfig");
    EXPECT_NE(manager.LoadAsset("shadervariants", "Collector", "VariantCollection"), nullptr);
    EXPECT_NE(manager.LoadAsset("template", "Build/BuildDepend/UI", "LoginPanel.prefab"), nullptr);
    EXPECT_NE(manager.LoadAsset("template", "Build/BuildDepend/UI", "ItemCell.prefab"), nullptr);
    if (!withDownloadTags) return;
    auto clip = manager.LoadAsset<tessary::AudioClipAsset>("audio", "Build/Sound", "click.ogg");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->Length(), 0.25, 0.001);
    EXPECT_NE(manager.LoadAsset("template", "Build/SceneObj", "Lobby.prefab"), nullptr);
}

TEST(SampleContentTest, BuiltInPartLoadsOffline) {
    TempDir repo, builtin, data;
    // The pack fills the repository and the built-in folder, but the client is handed the built-in
    // one alone, which makes it offline.
    testing::Pack(kSample + "/pack.json", repo.Path(), "1", builtin.Path());
    testing::ClientScope client(data.Path(), builtin.Path(), kSample + "/scenes/settings.json");
    client.Start(1);
    ExpectSampleAssets(client.manager(), false);
    // The scripts ship built in; the clip and the scene come with their tags' downloads.
    EXPECT_NE(client.manager().LoadLuaAsset("LuaAssets", "App/Main"), nullptr);
    {
        // The capture covers just the two loads that are meant to fail. They must return null and
        // name the bundle in the log.
        tessary::ScopedLogCapture capture;
        EXPECT_EQ(client.manager().LoadAsset("audio", "Build/Sound", "click.ogg"), nullptr);
        EXPECT_EQ(client.manager().LoadAsset("template", "Build/SceneObj", "Lobby.prefab"), nullptr);
        EXPECT_TRUE(capture->Contains("scene_Lobby (scene_Lobby_") &&
                    capture->Contains("neither downloaded nor built in"));
    }

    // The callback writes to this handle through a reference, so it is declared outside and must
    // stay alive until RunUntil has seen it filled.
    tessary::Handle<tessary::SceneObject> panel;
    client.manager().LoadAndInstantiateSceneObjectAsync(
        "Build/BuildDepend/UI", "LoginPanel.prefab",
        [&](tessary::Handle<tessary::SceneObject> o) { panel = o; }, {});
    ASSERT_TRUE(client.RunUntil([&] { return !panel.IsNull(); }, 50));
    EXPECT_EQ(panel->transform()->childCount(), 3);
}

TEST(SampleContentTest, EverythingLoadsInSimulation) {
    // Nothing is packed here, so the built-in folder stays empty and whatever loads must come from
    // the source content.
    TempDir data, builtin;
    tessary::AssetServiceSettings settings;
    settings.simulationSourceRoot = kSample + "/content";
    settings.simulationPackConfig = kSample + "/pack.json";
    // The settings must be in place before the client starts, since simulation finds its source
    // folder and pack config through them.
    tessary::AssetPackageService::SetSettings(settings);
    testing::ClientScope client(data.Path(), builtin.Path(), kSample + "/scenes/settings.json");
    client.Start(0);
    // Simulation reads the sources directly, so assets behind download tags are available without
    // any download.
    ExpectSampleAssets(client.manager(), true);
}

}  // namespace
}  // namespace tessary
