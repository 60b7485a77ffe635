// The UI classes through the real Lua bridge and the file fields: one registration call
// (RegisterUIClasses) makes the components creatable by name, their settings scriptable and saved,
// and their events reachable with script listeners.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiFixtures.h"
#include "platform/log/LogSinks.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/JsonFields.h"
#include "platform/scene/SceneReflection.h"
#include "platform/script/LuaEnv.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIRegistration.h"

namespace tessary {
namespace {

// C++ and Lua act in turn on the same world and clock. Members are destroyed before the base, so
// env goes while the world still exists.
class UIScriptTest : public ::testing::Test, public testing::UiFixture {
protected:
    // The UiFixture base has already registered the classes when this body runs, so registration
    // has to tolerate a repeat.
    UIScriptTest() { RegisterUIClasses(); }

    // Gives the first returned value as text. A failing script records a non-fatal failure and
    // yields its error text, so the test carries on.
    std::string Run(const std::string& code) {
        LuaResult r = env.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok && !r.values.empty() ? r.values.front().AsString() : r.error;
    }

    ScopedLogCapture log;
    LuaEnv env;
};

TEST_F(UIScriptTest, ComponentsSettingsAndEventsFromLua) {
    Canvas* canvas = MakeCanvas();
    SceneObject* go = world.CreateObjectWith<RectTransform>("widget", canvas->transform());
    ASSERT_TRUE(env.SetGlobal("go", go));
    // clicks and id are globals because later Run calls are separate chunks, which cannot see this
    // one's locals.
    EXPECT_EQ(Run(R"(
        local rt = go.transform
        rt.anchorMin = native.Vector2(0, 1)
        rt.anchorMax = native.Vector2(0, 1)
        rt.pivot = native.Vector2(0, 1)
        rt.sizeDelta = native.Vector2(40, 20)
        rt.anchoredPosition = native.Vector2(10, -5)
        local img = go:AddComponent("Image")
        img.type = native.Image.Type.Filled
        img.fillMethod = native.Image.FillMethod.Horizontal
        img.fillAmount = 0.25
        local btn = go:AddComponent("Button")
        clicks = 0
        id = btn.onClick:AddListener(function() clicks = clicks + 1 end)
        return tostring(rt.rect.width) .. " " .. tostring(img.fillAmount) .. " " .. tostring(btn.interactable))"),
              "40.0 0.25 true");
    auto* image = go->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type(), Image::ImageType::Filled);
    // The 800x600 canvas has its origin at the centre, so the top-left anchor is (-400, 300);
    // adding (10, -5) gives (-390, 295).
    EXPECT_TRUE(testing::SameVec(RectTransform::Of(go->transform())->localPosition(), {-390, 295, 0}));

    auto* button = go->GetComponent<Button>();
    clock->Advance(1.0);
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(Run("return tostring(clicks)"), "1");
    Run("go:GetComponent('Button').onClick:RemoveListener(id)");
    // Moves past the click debounce again, so an unchanged count can only come from the removed
    // listener.
    clock->Advance(1.0);
    button->Press();
    EXPECT_EQ(Run("return tostring(clicks)"), "1");
    EXPECT_EQ(Run("return tostring(native.Button.minclicktime > 0.09)"), "true");

    SceneObject* sliderObject = world.CreateObjectWith<RectTransform>("slider", canvas->transform());
    auto* slider = sliderObject->AddComponent<Slider>();
    // Passed as a Component*, yet the script uses Slider's own properties, so the bridge must go
    // by the runtime type.
    ASSERT_TRUE(env.SetGlobal("slider", static_cast<Component*>(slider)));
    // With whole numbers on, 3.4 becomes 3, and 3 of 10 is 0.3. The long decimal is the float 0.3
    // widened to Lua's double and printed with 14 digits.
    EXPECT_EQ(Run(R"(
        slider.maxValue = 10
        slider.wholeNumbers = true
        seen = -1
        slider.onValueChanged:AddListener(function(v) seen = v end)
        slider.value = 3.4
        return tostring(seen) .. " " .. tostring(slider.normalizedValue))"),
              "3.0 0.30000001192093");
    EXPECT_EQ(slider->value(), 3.0f);
}

TEST_F(UIScriptTest, SavedSettingsComeFromFiles) {
    SceneObject* go = world.CreateObjectWith<RectTransform>("e");
    auto* element = go->AddComponent<LayoutElement>();
    const ClassInfo* cls = ClassRegistry::Instance().FindClass("LayoutElement");
    ASSERT_NE(cls, nullptr);
    std::string error;
    const nlohmann::json json = {{"preferredWidth", 30}, {"flexibleHeight", 2}, {"ignoreLayout", true}};
    ASSERT_TRUE(ObjectFromJson(*cls, ReflectedInstance(*cls, *element), json, error)) << error;
    EXPECT_EQ(element->preferredWidth(), 30);
    EXPECT_EQ(element->flexibleHeight(), 2);
    EXPECT_TRUE(element->ignoreLayout());
    const nlohmann::json saved = ObjectToJson(*cls, ReflectedInstance(*cls, *element));
    EXPECT_EQ(saved.at("preferredWidth"), 30);
    // layoutPriority was not in the input, so saving writes fields that loading never touched.
    EXPECT_TRUE(saved.contains("layoutPriority"));
    EXPECT_EQ(ComponentTypeRegistry::Instance().Find("ScrollRect"), &ScrollRect::StaticType());
}

}  // namespace
}  // namespace tessary
