// [scriptutil] Simulated clicks from Lua go through the canvas's raycast: only the topmost element
// at a point is clicked. AutoPvp clicks every reachable button and toggle and nothing else, and
// LuaField hands a view's references to its script.
#include <gtest/gtest.h>

#include "ScriptUtilFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "scriptutil/AutoPvp.h"
#include "scriptutil/LuaField.h"

namespace tessary {
namespace {

using SimulatedClicksTest = testing::ScriptUtilFixture;

// A button whose clicks append its name to the script table `clicked`.
SceneObject* ClickableButton(testing::ScriptUtilFixture& f, const std::string& name, Vector2 centre,
                             Transform* parent = nullptr) {
    RectTransform* rect = f.Box(name, centre, {80, 40}, parent);
    rect->sceneObject()->AddComponent<Button>();
    f.Global("b", rect->sceneObject());
    f.Run("native.LuaUtil.AddClickEvent(b, function() clicked[#clicked + 1] = '" + name + "' end)");
    return rect->sceneObject();
}

TEST_F(SimulatedClicksTest, ACoveredButtonIsNotClicked) {
    Run("clicked = {}");
    SceneObject* open = ClickableButton(*this, "Open", {100, 100});
    SceneObject* covered = ClickableButton(*this, "Covered", {300, 100});
    Box("Cover", {300, 100}, {120, 80});  // drawn later, so on top
    SceneObject* withLabel = ClickableButton(*this, "WithLabel", {500, 100});
    Box("Label", {500, 100}, {30, 20}, withLabel->transform());
    Global("open", open);
    Global("covered", covered);
    Global("withLabel", withLabel);
    Global("openButton", open->GetComponent<Button>());
    // A button takes one click per 0.1 s of real time: each click gets its own frame.
    const char* steps[] = {
        "assert(S.CanExecute(raycaster, nil, open) == true)",
        "assert(S.CanExecute(raycaster, nil, covered) == false)",
        "assert(S.ExecuteClick(raycaster, nil, covered) == false)",
        "assert(S.ExecuteClick(raycaster, nil, open) == true)",
        "assert(S.ExecuteClick(raycaster, nil, openButton) == true, 'a component stands for its object')",
        "assert(S.ExecuteClick(raycaster, nil, withLabel) == true, 'the label is hit, the click climbs')",
        "assert(S.ExecuteClick(raycaster, native.Vector2(300, 100)) == false, 'the cover handles no click')",
        "assert(S.ExecuteClick(raycaster, native.Vector2(100, 100)) == true)",
        "assert(S.ExecuteClick(raycaster, native.Vector2(700, 500)) == false, 'nothing there')",
        "assert(not pcall(S.ExecuteClick, nil, native.Vector2(100, 100)), 'no raycaster')",
    };
    for (const char* step : steps) {
        Run(std::string("local S = native.SimulateExecuteEvents\n") + step);
        Frame(0.2);
    }
    EXPECT_EQ(Eval<std::string>("table.concat(clicked, ',')"), "Open,Open,WithLabel,Open");
}

TEST_F(SimulatedClicksTest, AutoPvpClicksOnlyReachableButtonsAndToggles) {
    Run("clicked = {}");
    RectTransform* screen = Rect("Screen", {400, 300}, {800, 600});
    ClickableButton(*this, "A", {100, 100}, screen);
    ClickableButton(*this, "B", {300, 100}, screen);
    ClickableButton(*this, "Hidden", {500, 100}, screen)->SetActive(false);
    Box("Cover", {300, 100}, {120, 80}, screen);
    RectTransform* toggleRect = Box("Toggle", {100, 400}, {40, 40}, screen);
    auto* toggle = toggleRect->sceneObject()->AddComponent<Toggle>();
    toggle->SetIsOn(false);
    SceneObject* tester = world.CreateObject("Tester");
    Global("tester", tester);
    Global("screen", screen->sceneObject());
    Run(R"(
        pvp = tester:AddComponent('AutoPvp')
        pvp.root, pvp.raycaster, pvp.gap = screen, raycaster, 0.5
        assert(pvp:ClickAll() == 2)
    )");
    EXPECT_EQ(Eval<std::string>("table.concat(clicked, ',')"), "A");
    EXPECT_TRUE(toggle->isOn());

    // Rounds come every `gap` seconds of real time while testing.
    Run("clicked = {}");
    Frame(0.2, 2);
    EXPECT_EQ(Eval<int>("#clicked"), 0);
    Frame(0.2, 1);
    EXPECT_EQ(Eval<std::string>("table.concat(clicked, ',')"), "A");
    EXPECT_FALSE(toggle->isOn());
    // Releasing A pauses it.
    world.inputInjector().KeyDown(KeyCode::A);
    Frame(0.02);
    world.inputInjector().KeyUp(KeyCode::A);
    Frame(0.02);
    EXPECT_FALSE(tester->GetComponent<AutoPvp>()->isTesting);
    Frame(0.2, 5);
    EXPECT_EQ(Eval<int>("#clicked"), 1);
}

TEST_F(SimulatedClicksTest, LuaFieldGetResolvesTheItems) {
    SceneObject* view = world.CreateObject("View");
    auto* field = view->AddComponent<LuaField>();
    Global("view", view);
    EXPECT_EQ(Eval<int>("(function() local n = 0; for _ in pairs(view:GetComponent('LuaField'):Get()) do n = n + 1 end; return n end)()"), 0)
        << "a view without items gives an empty table";

    RectTransform* icon = Box("Icon", {10, 10}, {5, 5});
    SceneObject* plain = world.CreateObject("Plain");
    struct Item {
        const char* name;
        SceneObject* target;
        const char* type;
    };
    const Item items[] = {
        {"iconObject", icon->sceneObject(), "SceneObject"},
        {"iconImage", icon->sceneObject(), "Image"},
        {"iconRect", icon->sceneObject(), "RectTransform"},
        {"plainImage", plain, "Image"},        // the target has no Image: left out
        {"", icon->sceneObject(), "Image"},    // no name: left out
        {"noType", icon->sceneObject(), ""},   // no type: left out
        {"noTarget", nullptr, "SceneObject"},  // no target: left out
    };
    for (const Item& i : items) field->_list.push_back(LuaFieldItem{"", i.name, Handle<SceneObject>(i.target), i.type});
    Global("icon", icon->sceneObject());
    Run(R"(
        local t = view:GetComponent('LuaField'):Get()
        local n = 0
        for _ in pairs(t) do n = n + 1 end
        assert(n == 3, n)
        assert(t.iconObject == icon)
        assert(t.iconImage == icon:GetComponent('Image'))
        assert(t.iconRect == icon.transform)
    )");
}

}  // namespace
}  // namespace tessary
