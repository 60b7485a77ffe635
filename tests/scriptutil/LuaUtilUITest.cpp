// [scriptutil] The UI family of native.LuaUtil from Lua: tip placement at every screen edge, pointer
// queries over the event system, click wiring and UI nodes made from templates.
#include <gtest/gtest.h>

#include "ScriptUtilFixture.h"
#include "platform/ui/Button.h"
#include "scriptutil/LuaUtilUI.h"

namespace tessary {
namespace {

using LuaUtilUITest = testing::ScriptUtilFixture;

// The view fills the 800 x 600 canvas (its space runs from (-400, -300) to (400, 300)); the click
// item is 40 x 20 at its scale; the tip is 200 x 100. The tip's box starts at the item's upper-left
// corner plus the offsets and extends right and up; the expected value is the box's centre.
struct TipCase {
    const char* what;
    Vector2 item;   // centre of the click item in view space
    Vector2 scale;  // its local scale
    Vector2 offset;
    Vector2 tipSize;
    // Compared with the tip's anchored position, so it is in view space like `item`.
    Vector2 expected;
};

// All cases share one view, tip and item, and the loop sets every input again, so no case depends
// on the one before it.
TEST_F(LuaUtilUITest, TipStaysInsideTheViewAtEveryEdge) {
    // Case one by hand: the 40 x 20 item centred at (0, 0) has its upper-left corner at (-20, 10),
    // and half the tip's size more gives (80, 60). At the right edge the box would run from 360 to
    // 560, so it moves back to end at 400, centre 300. A box 1000 wide also ends at 400, which
    // leaves its left side at -600, outside the view. At the bottom the box starts at -420 and
    // stays there.
    const TipCase cases[] = {
        {"inside: no shift", {0, 0}, {1, 1}, {0, 0}, {200, 100}, {-20 + 100, 10 + 50}},
        {"offsets move the box", {0, 0}, {1, 1}, {5, -30}, {200, 100}, {-15 + 100, -20 + 50}},
        {"scale widens the item", {0, 0}, {2, 2}, {0, 0}, {200, 100}, {-40 + 100, 20 + 50}},
        {"left edge: left side on the edge", {-390, 0}, {1, 1}, {0, 0}, {200, 100}, {-400 + 100, 10 + 50}},
        {"right edge: right side on the edge", {380, 0}, {1, 1}, {0, 0}, {200, 100}, {400 - 100, 10 + 50}},
        {"top edge: top on the edge", {0, 290}, {1, 1}, {0, 0}, {200, 100}, {-20 + 100, 300 - 50}},
        {"bottom edge: no limit", {0, -380}, {1, 1}, {0, -50}, {200, 100}, {-20 + 100, -370 - 50 + 50}},
        {"top-right corner", {390, 295}, {1, 1}, {0, 0}, {200, 100}, {400 - 100, 300 - 50}},
        {"wider than the view: the right edge wins", {0, 0}, {1, 1}, {0, 0}, {1000, 100}, {400 - 500, 10 + 50}},
    };
    // The view is centred on the canvas and is the parent of both tip and item, so their anchored
    // positions are view-space coordinates.
    RectTransform* view = Rect("View", {400, 300}, {800, 600});
    RectTransform* tip = Rect("Tip", {400, 300}, {0, 0}, view);
    RectTransform* item = Rect("Item", {400, 300}, {40, 20}, view);
    Global("view", view->sceneObject());
    Global("tipRect", tip);
    Global("itemRect", item);
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.what);
        item->SetLocalScale({c.scale.x, c.scale.y, 1});
        item->SetAnchoredPosition(c.item);
        tip->SetSizeDelta(c.tipSize);
        // No case expects 999, so a call that fails to move the tip cannot pass on the position
        // left by the previous case.
        tip->SetAnchoredPosition({999, 999});
        Run("native.LuaUtil.CalculateTipPosition(view.transform, tipRect, itemRect, " + std::to_string(c.offset.x) +
            ", " + std::to_string(c.offset.y) + ")");
        EXPECT_NEAR(tip->anchoredPosition().x, c.expected.x, 1e-3);
        EXPECT_NEAR(tip->anchoredPosition().y, c.expected.y, 1e-3);
        EXPECT_EQ(tip->sizeDelta(), c.tipSize) << "the tip keeps its size";
    }
}

TEST_F(LuaUtilUITest, PointerQueriesSeeTheTopmostElementAndItsHandler) {
    // The button covers x 150 to 250 and y 170 to 230. The label on top of it has no click handler
    // of its own.
    RectTransform* button = Box("Button", {200, 200}, {100, 60});
    button->sceneObject()->AddComponent<Button>();
    Box("Label", {200, 200}, {40, 20}, button);
    Global("button", button->sceneObject());

    // This point is outside both boxes, so the hit object must be nil.
    MoveTo(600, 500);
    Run(R"(
        local U = native.LuaUtil
        assert(U.HitOnUI() == false and U.isNotClickUI() == true)
        assert(U.GetHitObject() == nil)
    )");
    MoveTo(200, 200);  // over the label, a child of the button
    Run(R"(
        local U = native.LuaUtil
        assert(U.HitOnUI() == true and U.isNotClickUI() == false)
        assert(U.GetHitObject() == button, tostring(U.GetHitObject()))
    )");
    // The queries must leave nothing behind in this static list.
    EXPECT_TRUE(LuaUtilUI::list.empty());
}

TEST_F(LuaUtilUITest, AddClickEventLeavesOneListener) {
    // `clicks` is a Lua global because a later chunk reads it, while `U` is local and ends with
    // its chunk.
    RectTransform* button = Box("Button", {200, 200}, {100, 60});
    button->sceneObject()->AddComponent<Button>();
    Global("button", button->sceneObject());
    Run(R"(
        clicks = {}
        local U = native.LuaUtil
        U.AddClickEvent(button, function() clicks[#clicks + 1] = 'first' end)
        U.AddClickEvent(button, function() clicks[#clicks + 1] = 'second' end)
    )");
    // Press and release fall in separate frames, so the event system sees each change of the
    // button before the click is checked.
    world.inputInjector().MouseMove({200, 200, 0});
    world.inputInjector().MouseButtonDown(0);
    Frame();
    world.inputInjector().MouseButtonUp(0);
    Frame();
    // A second listener added beside the first would give "first,second" here.
    EXPECT_EQ(Eval<std::string>("table.concat(clicks, ',')"), "second");
}

TEST_F(LuaUtilUITest, NewUIObjectResetsThePlacementOfTheCopy) {
    // Position, scale and rotation all differ from the defaults, so each reset checked on the copy
    // is a visible change.
    RectTransform* templ = Box("Template", {50, 60}, {10, 10});
    templ->SetLocalScale({3, 3, 3});
    templ->SetLocalEulerAngles({0, 0, 45});
    RectTransform* parent = Rect("Parent", {400, 300}, {100, 100});
    Global("templ", templ->sceneObject());
    Global("parent", parent);
    Run(R"(
        local copy = native.LuaUtil.NewUIObject(templ, parent)
        assert(copy ~= templ and copy.transform.parent == parent)
        local rt = copy.transform
        assert(rt.anchoredPosition.x == 0 and rt.anchoredPosition.y == 0)
        assert(rt.localScale.x == 1 and rt.localEulerAngles.z == 0)
    )");
}

TEST_F(LuaUtilUITest, ConversionsAndMissingComponents) {
    // Height over width is 2, so the expected width is 2 * 0.56 = 1.12 and x is (1 - 1.12) / 2 =
    // -0.06: the rectangle may be wider than 1 and start left of 0.
    app.screen().SetSize(1000, 2000);
    // For cell (2, -3) the column is 2 + 1 = 3, which gives x = 31 and z = 1 - 3 * 5 = -14. Lua's
    // own -3 // 2 rounds down to -2 and would give column 4 and x = 41. An object without an image
    // is ignored, but a nil object raises an error.
    Run(R"(
        local U = native.LuaUtil
        local r = U.GetAdpaterRect()
        local w = 2000 / 1000 * 0.56
        assert(math.abs(r.width - w) < 1e-5 and math.abs(r.x - (1 - w) / 2) < 1e-5 and r.y == 0 and r.height == 1)
        -- z // 2 rounds toward zero: for z = -3 the column is x - (-1).
        local p = U.GetSLGBgMapCellPosition(2, -3, native.Vector3(1, 0, 1), native.Vector3(10, 0, 0),
                                            native.Vector3(0, 0, 5))
        assert(p.x == 1 + 3 * 10 and p.z == 1 - 15, tostring(p))
        local plain = native.SceneObject.Create('plain')
        U.SetImageFillAmount(plain, 0.5)          -- no image: ignored
        U.AddAnimatorEvent(nil, 'clip', function() end, 1)  -- nil: ignored
        U.AddTipsExtensionAction(plain, function() end, nil)
        assert(not pcall(U.SetImageFillAmount, nil, 0.5))
    )");
    EXPECT_TRUE(log->Contains("UITipsExtension is not found on plain"));
}

}  // namespace
}  // namespace tessary
