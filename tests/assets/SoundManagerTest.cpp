// [assets] SoundManager: channels from the object and its children, mixers from the content, routing,
// the patch music, the last-created instance, duplicate names, the script view, and the sample boot
// scene's "SoundManager" object with the music that ships built in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "AssetsFixture.h"
#include "assets/AssetsReflection.h"
#include "assets/SoundManager.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaEnv.h"
#include "platform/serial/SceneFile.h"

namespace tessary {
namespace {

using testing::TempDir;

const std::string kSample = std::string(TESSARY_SOURCE_DIR) + "/sample";
// The five child names expected as channels. The object's own source is registered apart from
// these under "Master", which makes six channels in all.
const char* const kChildren[] = {"Bgm", "Audio", "Talk", "Fight", "SceneAudio"};

// The sample-like content in simulation (play mode 0), plus a music clip and two mixers.
class SoundManagerTest : public ::testing::Test {
protected:
    // The content is written and the simulation settings are set before the client starts, so the
    // added files are there when it looks for them.
    SoundManagerTest() {
        const std::string config = testing::MakeContent(content_.Path());
        const std::string clip = testing::ReadFile(content_ / "Assets/Build/Sound/click.ogg");
        // The music clip is a copy of the click sound, which is why the tests expect it to last
        // 0.25 seconds too.
        testing::WriteFile(content_ / "Assets/Build/Sound/bgm/bgm005.ogg", clip);
        // This root has no name and ends up as the group "Master", which routing looks for.
        // Odd.mixer below names its root "Top", so it loads well but has no such group.
        testing::WriteFile(content_ / "Assets/Build/Sound/Bgm.mixer",
                           R"({"root": {"children": [{"name": "Music"}]}})");
        testing::WriteFile(content_ / "Assets/Build/Sound/Odd.mixer", R"({"root": {"name": "Top"}})");
        tessary::AssetServiceSettings settings;
        settings.simulationSourceRoot = content_.Path();
        settings.simulationPackConfig = config;
        tessary::AssetPackageService::SetSettings(settings);
        client_ = std::make_unique<testing::ClientScope>(data_.Path(), builtin_.Path());
        client_->Start(0);
        // The instance is a static that outlives a test, so it is cleared to keep a pointer from
        // an earlier test out of this one.
        SoundManager::instance = nullptr;
    }
    // The destructor body runs before the members are destroyed, so the static is already cleared
    // when the client and its world go away.
    ~SoundManagerTest() override { SoundManager::instance = nullptr; }

    // "SoundManager" with its own source and a child with a source for each name in `children`.
    SceneObject* MakeSoundObject(std::initializer_list<const char*> children, bool ownSource = true) {
        // The SoundManager component is left to the caller. It collects its channels at the moment
        // it is added, so the sources and children have to exist first.
        SceneObject* root = client_->world().CreateObject("SoundManager");
        if (ownSource) root->AddComponent<AudioSource>();
        for (const char* name : children) {
            client_->world().CreateObject(name, root->transform())->AddComponent<AudioSource>();
        }
        return root;
    }
    SceneObject* MakeFullSoundObject() {
        return MakeSoundObject({"Bgm", "Audio", "Talk", "Fight", "SceneAudio"});
    }

    // The client is declared after the folders and is therefore destroyed before they are.
    TempDir content_, data_, builtin_;
    std::unique_ptr<testing::ClientScope> client_;
};

TEST_F(SoundManagerTest, CreationRegistersTheOwnSourceAndTheFiveChildChannels) {
    SceneObject* root = MakeFullSoundObject();
    // Extra has a source like the others but not one of the five known names, so creation must
    // pass it over.
    client_->world().CreateObject("Extra", root->transform())->AddComponent<AudioSource>();
    // Capturing begins before the component is added, so that errors raised during its creation
    // are counted.
    tessary::ScopedLogCapture log;
    auto* manager = root->AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), manager);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
    ASSERT_EQ(manager->_audioSourceDict.size(), 6u);  // "Extra" is not a channel
    EXPECT_EQ(manager->GetAudioSource("Master"), root->GetComponent<AudioSource>());
    for (const char* name : kChildren) {
        EXPECT_EQ(manager->GetAudioSource(name), root->transform()->Find(name)->GetComponent<AudioSource>())
            << name;
    }
    // Creation collects sources only; a mixer gets into its map through AddAudioMixer.
    EXPECT_TRUE(manager->_audioMixerDict.empty());

    // The child is there in the scene, but the lookup goes by registered names, so it fails until
    // AddAudioSource registers it. That call takes the name of any child that has a source.
    EXPECT_EQ(manager->GetAudioSource("Extra"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "找不到名字为Extra的AudioSource"));
    manager->AddAudioSource("Extra");
    EXPECT_NE(manager->GetAudioSource("Extra"), nullptr);
}

TEST_F(SoundManagerTest, MissingSourcesAreLoggedAndSkipped) {
    // No own source; "Talk" missing; "Fight" present without a source.
    SceneObject* root = MakeSoundObject({"Bgm", "Audio", "SceneAudio"}, false);
    client_->world().CreateObject("Fight", root->transform());
    tessary::ScopedLogCapture log;
    auto* manager = root->AddComponent<SoundManager>();
    // A missing own source, a missing child and a child without a source are all handled alike:
    // one error each and no entry, so a null is not stored under the name.
    for (const char* missing : {"Master", "Talk", "Fight"}) {
        EXPECT_TRUE(log->Contains(LogLevel::Error, std::string("找不到名字为") + missing + "的AudioSource"))
            << missing;
        EXPECT_EQ(manager->_audioSourceDict.count(missing), 0u) << missing;
    }
    // Exactly three errors, and three channels left: Bgm, Audio and SceneAudio.
    EXPECT_EQ(log->Count(LogLevel::Error), 3u);
    EXPECT_EQ(manager->_audioSourceDict.size(), 3u);

    // A registered source destroyed later counts as missing.
    client_->world().DestroyImmediate(root->transform()->Find("Audio")->sceneObject());
    // The log is emptied so that the error found below can only come from the lookup after the
    // destruction.
    log->Clear();
    EXPECT_EQ(manager->GetAudioSource("Audio"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "找不到名字为Audio的AudioSource"));
}

TEST_F(SoundManagerTest, PlayPatchBgmPlaysTheClipLoopedAndAlwaysSetsHalfVolume) {
    auto* manager = MakeFullSoundObject()->AddComponent<SoundManager>();
    AudioSource* bgm = manager->GetAudioSource("Bgm");
    ASSERT_NE(bgm, nullptr);

    // No such clip exists, yet the volume still drops to 0.5. The volume does not depend on the
    // load, while the clip, the play state and the play count stay untouched.
    manager->PlayPatchBgm("bgm/nothing");
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5f);
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip(), nullptr);
    EXPECT_EQ(bgm->playCount(), 0);

    manager->PlayPatchBgm("bgm/bgm005");
    ASSERT_NE(bgm->clip(), nullptr);
    // The name is taken relative to the Sound folder and gets .ogg added: bgm/bgm005 becomes
    // Assets/Build/Sound/bgm/bgm005.ogg.
    EXPECT_EQ(bgm->clip()->Address(), "Assets/Build/Sound/bgm/bgm005.ogg");
    EXPECT_NEAR(bgm->clip()->Length(), 0.25, 0.001);
    EXPECT_TRUE(bgm->loop());
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5f);
    // The clip lasts 0.25 seconds, so half a second is two full lengths; without looping it would
    // have stopped by now.
    for (int i = 0; i < 30; ++i) client_->Frame();  // half a second: the looping clip plays on
    EXPECT_TRUE(bgm->isPlaying());

    // With an extension given, none is added; the other channels are untouched.
    manager->PlayPatchBgm("bgm/bgm005.ogg");
    // Playing the same clip again starts it anew, so the count goes from 1 to 2. Had the extension
    // been added twice, the load would have failed and the count stayed at 1.
    EXPECT_EQ(bgm->playCount(), 2);
    EXPECT_FLOAT_EQ(manager->GetAudioSource("Audio")->volume(), 1.0f);

    // Without a "Bgm" channel nothing is loaded or played.
    SceneObject* bare = MakeSoundObject({});
    tessary::ScopedLogCapture log;
    auto* second = bare->AddComponent<SoundManager>();
    second->PlayPatchBgm("bgm/bgm005");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "找不到名字为Bgm的AudioSource"));
    EXPECT_FALSE(bare->GetComponent<AudioSource>()->isPlaying());
}

TEST_F(SoundManagerTest, ASecondManagerBecomesTheInstanceAndTheFirstKeepsItsMaps) {
    SceneObject* firstRoot = MakeFullSoundObject();
    auto* first = firstRoot->AddComponent<SoundManager>();
    // One mixer is registered on the first manager, so that a map shared between managers would
    // show up in the second one.
    first->AddAudioMixer("Bgm", "Bgm");
    auto* second = MakeSoundObject({"Bgm"})->AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), second);
    EXPECT_EQ(first->_audioSourceDict.size(), 6u);
    EXPECT_EQ(first->_audioMixerDict.size(), 1u);
    // Two channels: Master for the own source and Bgm. The four missing children are logged and
    // skipped.
    EXPECT_EQ(second->_audioSourceDict.size(), 2u);
    EXPECT_TRUE(second->_audioMixerDict.empty());
    // Lookups on the first manager must still lead to its own child, not to the newer object's
    // child of the same name.
    EXPECT_EQ(first->GetAudioSource("Bgm"), firstRoot->transform()->Find("Bgm")->GetComponent<AudioSource>());

    client_->world().DestroyImmediate(second->sceneObject());
    // Destroying the newest manager does not bring the older one back: the instance becomes null
    // although the first still exists.
    EXPECT_EQ(SoundManager::Instance(), nullptr);
}

TEST_F(SoundManagerTest, MixersLoadFromTheContentAndRouteChannelsIntoMaster) {
    auto* manager = MakeFullSoundObject()->AddComponent<SoundManager>();
    tessary::ScopedLogCapture log;
    // The first argument is the key the mixer is stored under, the second its name in the Sound
    // folder, with .mixer added when no extension is given.
    manager->AddAudioMixer("Bgm", "Bgm");
    auto mixer = manager->GetAudioMixer("Bgm");
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->name(), "Bgm");
    // The key names both sides: the mixer registered as Bgm is looked up and its Master group is
    // set as the output of the channel of the same name.
    manager->SetAudioMixerGroup("Bgm");
    ASSERT_NE(manager->GetAudioSource("Bgm")->outputAudioMixerGroup(), nullptr);
    EXPECT_EQ(manager->GetAudioSource("Bgm")->outputAudioMixerGroup(), mixer->masterGroup());
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);

    // A failed load is logged and stores nothing, so the key Talk stays free and a later lookup
    // reports a missing mixer.
    manager->AddAudioMixer("Talk", "NoSuch");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "找不到路径为NoSuch的AudioMixer"));
    EXPECT_EQ(manager->_audioMixerDict.count("Talk"), 0u);
    EXPECT_EQ(manager->GetAudioMixer("Talk"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "找不到名字为Talk的AudioMixer"));
    log->Clear();
    manager->SetAudioMixerGroup("Talk");  // no mixer: only GetAudioMixer's error
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

TEST_F(SoundManagerTest, SetAudioMixerGroupReportsAMissingChannelOrGroup) {
    auto* manager = MakeFullSoundObject()->AddComponent<SoundManager>();
    manager->AddAudioMixer("Music", "Bgm.mixer");  // a mixer, but no channel "Music"
    manager->AddAudioMixer("Fight", "Odd");        // a channel, but no group "Master"
    tessary::ScopedLogCapture log;
    // Two errors come from one call: the channel lookup reports the missing name, then the routing
    // prints which part was absent. The mixer does have a Master group, so just the source flag is
    // True.
    manager->SetAudioMixerGroup("Music");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "找不到名字为Music的AudioSource"));
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "isSourceNil = True, isGroupNil = False,isGroupEmpty = False"));
    // The reverse case: the channel exists, but the search for Master in the mixer gives an empty
    // result, which is reported apart from a nil one. The channel's output must then stay unset.
    manager->SetAudioMixerGroup("Fight");
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "isSourceNil = False, isGroupNil = False,isGroupEmpty = True"));
    EXPECT_EQ(manager->GetAudioSource("Fight")->outputAudioMixerGroup(), nullptr);
}

TEST_F(SoundManagerTest, RegisteringANameTwiceThrowsToTheCaller) {
    auto* manager = MakeFullSoundObject()->AddComponent<SoundManager>();
    // Creation has already registered Bgm, so this is a second registration of the same name. It
    // throws rather than silently replacing the source.
    EXPECT_THROW(manager->AddAudioSource("Bgm"), std::runtime_error);
    manager->AddAudioMixer("Bgm", "Bgm");
    // Odd is a mixer that loads without trouble, so the exception is about the key being taken,
    // not about the file.
    EXPECT_THROW(manager->AddAudioMixer("Bgm", "Odd"), std::runtime_error);
    EXPECT_EQ(manager->GetAudioMixer("Bgm")->name(), "Bgm");  // the first stays

    tessary::LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("manager", manager));
    // The exception must not escape through the Lua state: it is turned into a failed result that
    // carries the message, and the script's caller can read it there.
    tessary::LuaResult r = env.DoString("manager:AddAudioSource('Talk')");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("a sound channel named 'Talk' is registered already"), std::string::npos)
        << r.error;
}

TEST_F(SoundManagerTest, ScriptsReachTheInstanceChannelsAndMixers) {
    MakeFullSoundObject()->AddComponent<SoundManager>();
    // The Lua state is local to the test, so it is closed before the fixture destroys the world
    // that holds the manager.
    tessary::LuaEnv env;
    // The script uses the class table for the static parts, colon calls for methods and plain
    // fields for the source's properties, and walks the channel map with pairs. The last value
    // compares the static field with the result of Instance(), which must be the same object.
    tessary::LuaResult r = env.DoString(R"(
        local sm = native.SoundManager.Instance()
        sm:PlayPatchBgm("bgm/bgm005")
        sm:AddAudioMixer("Bgm", "Bgm")
        sm:SetAudioMixerGroup("Bgm")
        local bgm = sm:GetAudioSource("Bgm")
        local n = 0
        for _ in pairs(sm._audioSourceDict) do n = n + 1 end
        return string.format("%d %s %.1f %s %s %s", n, tostring(bgm.isPlaying), bgm.volume,
                             bgm.outputAudioMixerGroup.path, sm:GetAudioMixer("Bgm").name,
                             tostring(native.SoundManager.instance == sm)))");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values.at(0).AsString(), "6 true 0.5 Master Bgm true");
}

// The sample boot scene's "SoundManager" object, loaded from the scene file, under a manager whose
// music comes from the sample content's built-in part (no download).
TEST(SoundManagerSampleTest, TheBootSceneObjectPlaysTheBuiltInPatchMusicOffline) {
    TempDir repo, builtin, data;
    testing::Pack(kSample + "/pack.json", repo.Path(), "1", builtin.Path());
    testing::ClientScope client(data.Path(), builtin.Path(), kSample + "/scenes/settings.json");
    client.Start(1);

    const nlohmann::json boot = nlohmann::json::parse(testing::ReadFile(kSample + "/scenes/boot.scene.json"));
    nlohmann::json soundObject;
    for (const auto& root : boot.at("roots")) {
        // Just this one root is taken out of the boot scene, so the test does not bring up the
        // other objects there.
        if (root.value("name", "") == "SoundManager") soundObject = root;
    }
    ASSERT_TRUE(soundObject.is_object()) << "no SoundManager object in the boot scene";
    // The object is wrapped in a scene document of its own, because the loader expects a list of
    // roots.
    const nlohmann::json scene = {{"roots", nlohmann::json::array({soundObject})}};
    const tessary::SceneLoadResult loaded =
        tessary::LoadSceneText(client.world(), scene.dump(), "boot.scene.json");
    ASSERT_TRUE(loaded) << loaded.error;

    tessary::ScopedLogCapture log;
    // The component is added after loading, when the object's children and sources already exist.
    // Six channels and no errors show that the scene file has the own source and all five
    // children.
    auto* manager = loaded.roots.at(0)->AddComponent<SoundManager>();
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
    EXPECT_EQ(manager->_audioSourceDict.size(), 6u);
    manager->PlayPatchBgm("bgm/bgm005");
    AudioSource* bgm = manager->GetAudioSource("Bgm");
    ASSERT_NE(bgm, nullptr);
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_TRUE(bgm->loop());
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5f);
    // The rest of the sound folder still comes with the "Sound" download.
    EXPECT_EQ(client.manager().LoadAsset("audio", "Build/Sound", "click.ogg"), nullptr);
    // This test has no fixture to clear the static for it, and the client's world is about to be
    // destroyed.
    SoundManager::instance = nullptr;
}

}  // namespace
}  // namespace tessary
