// The sample game's reward screen, its template and script together: the wheel stops on the slot the
// script chose, the lamp shows its messages, comments fly and the coins fill the counter.
#include <gtest/gtest.h>

#include <string>

#include "ui/UiScreenFixture.h"
#include "platform/serial/SceneTemplate.h"
#include "platform/ui/Text.h"
#include "script/ScriptTypes.h"

#include "ui/marquee/HorseRaceLamp.h"
#include "ui/marquee/UIMarqueeLogic.h"

namespace tessary::testing {
namespace {

const std::string kSample = std::string(TESSARY_SOURCE_DIR) + "/sample/content/Assets";

TEST(RewardScreenSampleTest, TheScriptDrivesTheTemplatesWidgets) {
    UiScreenFixture f;
    OpenScriptLibs(*f.env);
    f.Run("printed = '' print = function(s) printed = printed .. s .. '\\n' end");
    std::string error;
    const auto prefab = SceneTemplate::Load(kSample + "/Build/BuildDepend/UI/RewardScreen.prefab", error);
    ASSERT_TRUE(prefab) << error;
    f.canvas->sceneObject()->SetTag("UITag");
    ASSERT_TRUE(f.env->SetGlobal("template", prefab->root()));
    // The content service is not part of this test: the script's template lookup returns the file.
    f.Run("native.ResourceManagerHelper = { LoadPrefabAsset = function() return template end }");
    f.Run("screen = dofile('" + kSample + "/LuaAssets/App/RewardScreen.lua').Show()");
    EXPECT_FALSE(f.log->Contains(LogLevel::Error, "")) << f.log->Text();
    const auto printed = [&] { return f.env->GetGlobal<std::string>("printed").value_or(""); };
    f.FramesUntil([&] { return printed().find("coins reached the counter") != std::string::npos; }, 10.0, 0.02);
    EXPECT_NE(printed().find("RewardScreen: the wheel stopped on slot 5\n"), std::string::npos) << printed();
    EXPECT_NE(printed().find("RewardScreen: 6 coins reached the counter, which shows \"Coins 60\""), std::string::npos)
        << printed();
    const auto screen = f.env->GetGlobal<Handle<SceneObject>>("screen");
    ASSERT_TRUE(screen && *screen);
    Transform* root = (*screen)->transform();
    EXPECT_EQ(root->Find("Wheel")->sceneObject()->GetComponent<UIMarqueeLogic>()->GetCurrentIndex(), 5);
    EXPECT_EQ(root->Find("Lamp/Mask/Content")->sceneObject()->GetComponent<Text>()->text(), "欢迎来到 Tessary!");
    EXPECT_EQ(root->Find("Lamp")->sceneObject()->GetComponent<HorseRaceLamp>()->queue().size(), 2u);
    EXPECT_GT(root->Find("Bullets/GridLayout/row_0")->childCount() + root->Find("Bullets/GridLayout/row_1")->childCount(), 0);
    EXPECT_EQ(f.log->Count(LogLevel::Error), 0u) << f.log->Text();
}

}  // namespace
}  // namespace tessary::testing
