// [widgets] The click sound: the chunk it runs for buttons and for toggles in a group, and the ids
// that play nothing.
#include <gtest/gtest.h>

#include "WidgetsFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "ui/widgets/ButtonClickSound.h"

namespace tessary {
namespace {

using testing::WidgetsFixture;

std::string Played(WidgetsFixture& f) {
    return f.Eval<std::string>("table.concat(played, ',')");
}

TEST(ClickSoundTest, AButtonClickRunsThePlayChunk) {
    WidgetsFixture f;
    RectTransform* rect = f.Box("Button", {400, 300}, {100, 100});
    rect->sceneObject()->AddComponent<Button>();
    auto* sound = rect->sceneObject()->AddComponent<ButtonClickSound>();
    EXPECT_TRUE(sound->_button);
    sound->_soundEventId = 0;  // plays nothing
    f.Frame(1.0);
    f.Click(400, 300);
    EXPECT_EQ(Played(f), "");
    sound->_soundEventId = 12;
    f.Frame(0.2);
    f.Click(400, 300);
    EXPECT_EQ(Played(f), "12");
    // Destroyed: the button plays nothing more.
    f.world.DestroyImmediate(sound);
    f.Frame(0.2);
    f.Click(400, 300);
    EXPECT_EQ(Played(f), "12");
}

TEST(ClickSoundTest, TogglesInAGroupPlayWhenTurnedOnUnlessEveryChangeIsAsked) {
    WidgetsFixture f;
    RectTransform* groupRect = f.Rect("Group", {400, 300}, {400, 100});
    auto* group = groupRect->sceneObject()->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<ButtonClickSound*> sounds;
    for (int i = 0; i < 2; ++i) {
        RectTransform* r = f.Box("T" + std::to_string(i), {300.0f + 200 * i, 300}, {100, 100}, groupRect);
        Toggle* t = r->sceneObject()->AddComponent<Toggle>();
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        toggles.push_back(t);
        sounds.push_back(r->sceneObject()->AddComponent<ButtonClickSound>());
        sounds.back()->_soundEventId = 1 + i;
    }
    f.Frame();
    f.Click(500, 300);  // T1 on (plays 2), T0 off (plays nothing)
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_EQ(Played(f), "2");
    sounds[0]->cancelClikc = true;  // now T0 plays on every change
    f.Click(300, 300);              // T0 on (1), T1 off (nothing: cancelClikc false)
    f.Click(500, 300);              // T1 on (2), T0 off (1)
    const std::string played = Played(f);  // the group's order of the last two changes is its own
    EXPECT_TRUE(played == "2,1,2,1" || played == "2,1,1,2") << played;
}

TEST(ClickSoundTest, WithoutAScriptEnvironmentNothingRuns) {
    WidgetsFixture f;
    RectTransform* rect = f.Box("Button", {400, 300}, {100, 100});
    auto* button = rect->sceneObject()->AddComponent<Button>();
    auto* sound = rect->sceneObject()->AddComponent<ButtonClickSound>();
    sound->_soundEventId = 3;
    ScriptHost::env.reset();
    f.Frame(1.0);
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(f.log->Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace tessary
