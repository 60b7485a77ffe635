// [assets] The panel sound triggers run their chunks in the script environment with the ids.
#include <gtest/gtest.h>

#include "assets/AssetsReflection.h"
#include "assets/PanelSoundTriggers.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "script/ScriptHost.h"

namespace tessary {
namespace {

// The sound components reach the script side through a shared environment, so each test installs a
// fresh one whose SoundManager writes each call into a list. Components are added to inactive
// objects, given their ids and then woken, disabled or destroyed; the joined list shows which
// calls were made and in what order.
class PanelSoundTriggersTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAssetsTypes();
        ScriptHost::env = std::make_shared<LuaEnv>();
        ASSERT_TRUE(ScriptHost::env->DoString(R"(
            played = {}
            SoundManager = {}
            function SoundManager:PlaySound(id) played[#played + 1] = "sound " .. id end
            function SoundManager:PlayBGM(id) played[#played + 1] = "bgm " .. id end)"));
    }
    void TearDown() override {
        // Destroying a panel can play its close sound, so the world goes while the environment is
        // still there to run the chunk.
        world_.reset();
        ScriptHost::env.reset();
    }
    std::string Played() {
        // The list is never emptied within a test, so each expectation includes the entries from
        // earlier steps.
        return ScriptHost::env->DoString("return table.concat(played, ',')").values.at(0).AsString();
    }
    // The component on an inactive object, so its fields are set before it wakes.
    template <class T>
    T* Make(SceneObject*& object) {
        object = world_->CreateObject("Panel");
        object->SetActive(false);
        return object->AddComponent<T>();
    }

    std::unique_ptr<World> world_ = std::make_unique<World>(std::make_shared<ManualClock>());
};

TEST_F(PanelSoundTriggersTest, OpenPanelSoundPlaysTheOpenIdAndTheCloseIdOnlyWhenSet) {
    SceneObject* first = nullptr;
    auto* quiet = Make<OpenPanelSound>(first);
    quiet->soundEventId = 5;
    first->SetActive(true);
    // No close id was set, so destruction adds nothing to the list.
    world_->DestroyImmediate(first);
    EXPECT_EQ(Played(), "sound 5");

    SceneObject* second = nullptr;
    auto* closing = Make<OpenPanelSound>(second);
    closing->soundEventId = 5;
    closing->soundCloseId = 6;
    second->SetActive(true);
    world_->DestroyImmediate(second);
    // The first entry is left from the quiet panel; the closing one adds its open and close
    // sounds.
    EXPECT_EQ(Played(), "sound 5,sound 5,sound 6");
}

TEST_F(PanelSoundTriggersTest, HandlePanelSoundAndOnEnableSound) {
    SceneObject* music = nullptr;
    Make<HandlePanelSound>(music);  // openWindows defaults to 30065
    music->SetActive(true);
    SceneObject* silent = nullptr;
    // An id of zero means no music, so this object leaves no entry.
    Make<HandlePanelSound>(silent)->openWindows = 0;
    silent->SetActive(true);
    SceneObject* toggled = nullptr;
    Make<OnEnableSound>(toggled)->soundEventId = 9;
    toggled->SetActive(true);
    // Disabling makes no sound, and enabling again plays once more: two entries for on, off, on.
    toggled->SetActive(false);
    toggled->SetActive(true);
    EXPECT_EQ(Played(), "bgm 30065,sound 9,sound 9");
}

}  // namespace
}  // namespace tessary
