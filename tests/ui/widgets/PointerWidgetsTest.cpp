// [widgets] Drag, press, tip and button components driven by injected pointer input and the manual
// clock, with their script callbacks.
#include <gtest/gtest.h>

#include "WidgetsFixture.h"
#include "platform/events/EventHandlers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "ui/widgets/DragIcon.h"
#include "ui/widgets/DragUI.h"
#include "ui/widgets/PressWidgets.h"
#include "ui/widgets/UITipsExtension.h"

namespace tessary {

// A slot that counts what is dropped on it.
class DropSlot : public Behaviour, public IDropHandler {
    TESSARY_COMPONENT(DropSlot, Behaviour)

public:
    // Counts up over the whole test and is not reset between drags, so a second drag that misses
    // the slot must leave the total at 1.
    int drops = 0;
    void OnDrop(PointerEventData&) override { ++drops; }
};

namespace {

using testing::WidgetsFixture;

// Runs two drags on the same icon, one released over the slot and one over empty canvas. Both must
// log the same callback order, so the slot's counter is what tells them apart.
TEST(DragUITest, DragMovesTheTargetAndEndsOnADropTargetOrNot) {
    WidgetsFixture f;
    RectTransform* slotRect = f.Box("Slot", {600, 300}, {100, 100});
    auto* slot = slotRect->sceneObject()->AddComponent<DropSlot>();
    RectTransform* icon = f.Box("Icon", {200, 300}, {80, 80});
    f.Box("Later", {100, 100}, {10, 10});  // a later sibling: the drag raises the icon above it
    auto* drag = icon->sceneObject()->AddComponent<DragUI>();
    ASSERT_TRUE(f.env->SetGlobal("drag", drag));
    // The end handler has to turn raycastTarget back on: while it is off the pointer passes
    // through the icon, and the second drag below could not grab it.
    f.Run(R"(
        log = {}
        local function note(what) return function() log[#log + 1] = what end end
        drag.beginDragHandler = function()
            log[#log + 1] = "begin"
            drag.gameObject:GetComponent("Image").raycastTarget = false   -- let the drop reach what is below
        end
        drag.dragHandler = note("drag")
        drag.endDragHandler = function()
            log[#log + 1] = "end"
            drag.gameObject:GetComponent("Image").raycastTarget = true
        end
        drag.pointDownHandler = note("down")
        drag.pointUpHandler = note("up")
    )");
    const Vector2 start = icon->anchoredPosition();
    // The icon is 80 x 80 around (200, 300), so it covers x 160 to 240 and y 260 to 340 and this
    // point lies on it.
    f.MoveTo(210, 290);  // grabbed 10 px right and below the centre
    f.Down();
    f.MoveTo(300, 290);
    // Index childCount - 1 is the last sibling, which puts the icon past "Later", created after
    // it.
    EXPECT_EQ(icon->GetSiblingIndex(), icon->parent()->childCount() - 1);
    // The 90 px from 210 to 300 only start the drag and are not added to the icon's position. From
    // there the pointer moves 610 - 300 = 310 px in x and 0 in y.
    f.MoveTo(610, 290);  // the drag began at 300: the icon follows the pointer from there
    EXPECT_NEAR(icon->anchoredPosition().x, start.x + 310, 1e-3);
    EXPECT_NEAR(icon->anchoredPosition().y, start.y, 1e-3);
    f.Up();
    EXPECT_EQ(slot->drops, 1);
    // The move that starts the drag logs both "begin" and "drag", and the second move logs the
    // other "drag". On release, "up" comes before "end".
    EXPECT_EQ(f.Eval<std::string>("table.concat(log, ' ')"), "down begin drag drag up end");

    // Dropped on empty canvas: no slot hears it, the callbacks are the same.
    f.Run("log = {}");
    // The first drag left the icon centred at (510, 300), so this grabs it 10 px below its centre.
    f.MoveTo(510, 290);
    f.Down();
    f.MoveTo(560, 290);
    f.MoveTo(700, 490);
    f.Up();
    EXPECT_EQ(slot->drops, 1);
    EXPECT_EQ(f.Eval<std::string>("table.concat(log, ' ')"), "down begin drag drag up end");
    // The drag counts from (560, 290), where it began, to (700, 490). That is +140 and +200, which
    // takes the centre from (510, 300) to (650, 500).
    EXPECT_NEAR(icon->position().x, 650, 1e-3);
    EXPECT_NEAR(icon->position().y, 500, 1e-3);
}

TEST(DragUITest, DestroyingReleasesTheHeldFunctions) {
    WidgetsFixture f;
    auto* drag = f.Box("Icon", {200, 300}, {80, 80})->sceneObject()->AddComponent<DragUI>();
    auto* press = f.Box("Press", {400, 300}, {80, 80})->sceneObject()->AddComponent<UIPointDownUpHandler>();
    auto* longClick = f.Box("Long", {600, 300}, {80, 80})->sceneObject()->AddComponent<LongClickButton>();
    ASSERT_TRUE(f.env->SetGlobal("drag", drag));
    ASSERT_TRUE(f.env->SetGlobal("press", press));
    ASSERT_TRUE(f.env->SetGlobal("long", longClick));
    f.Run(R"(
        local fn = function() end
        drag.beginDragHandler, drag.endDragHandler, drag.dragHandler = fn, fn, fn
        drag.pointDownHandler, drag.pointUpHandler = fn, fn
        press:SetClickFunction(fn); press:SetCancelFunction(fn)
        long:SetLongClickFun(fn, 3); long:SetLongClickCancelFun(fn)
    )");
    // Copies are taken before the components are destroyed, because the fields cannot be read
    // through the pointers afterwards. A copy still reports whether its function was released.
    std::vector<LuaFunction> held = {drag->beginDragHandler, drag->endDragHandler, drag->dragHandler,
                                      drag->pointDownHandler, drag->pointUpHandler, press->clickFunction,
                                      press->cancelFunction, longClick->longClickFun, longClick->longClickCancelFun};
    for (const LuaFunction& fn : held) ASSERT_TRUE(fn.IsValid());
    f.world.DestroyImmediate(drag->sceneObject());
    f.world.DestroyImmediate(press->sceneObject());
    f.world.DestroyImmediate(longClick->sceneObject());
    for (std::size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(held[i].released()) << i;
}

// With a count of 10 and a check every 0.1 s, the callback comes nine intervals after the press,
// since a count of 1 fires with the press itself.
TEST(LongClickTest, RepeatsEveryTenthUntilItFiresAndStopsOnRelease) {
    WidgetsFixture f;
    auto* button = f.Box("Long", {400, 300}, {100, 100})->sceneObject()->AddComponent<LongClickButton>();
    ASSERT_TRUE(f.env->SetGlobal("long", button));
    f.Run(R"(
        fired, cancelled = {}, 0
        long:SetLongClickFun(function() fired[#fired + 1] = true end, 10)
        long:SetLongClickCancelFun(function() cancelled = cancelled + 1 end)
    )");
    f.MoveTo(400, 300);
    f.Down();
    int firedAfter = -1;  // frames of 0.05 s after the press
    for (int k = 1; k <= 18; ++k) {
        f.Frame(0.05);
        // Keeps only the first frame at which the callback was seen. If it never fires, firedAfter
        // stays -1 and the lower bound below fails.
        if (firedAfter < 0 && f.Eval<int>("#fired") == 1) firedAfter = k;
    }
    EXPECT_GE(firedAfter, 17);  // at about 0.9 s
    EXPECT_EQ(f.Eval<int>("#fired"), 1);
    f.Up();  // released at 0.95 s
    EXPECT_EQ(f.Eval<int>("#fired"), 1);
    // The cancel function runs on each release, even when the long click has already fired.
    EXPECT_EQ(f.Eval<int>("cancelled"), 1);

    // Released at 0.5 s: only the cancel callback, and the checks stop with the release.
    f.Down();
    f.Frame(0.05, 9);
    f.Up();
    // Below 10 shows that checks ran during the hold. The 2 s that follow would be enough to
    // finish the count, so an unchanged value and no new call show that the release stopped it.
    const int checks = button->countdown;
    EXPECT_LT(checks, 10);
    f.Frame(0.1, 20);
    EXPECT_EQ(button->countdown, checks);
    EXPECT_EQ(f.Eval<int>("#fired"), 1);
    EXPECT_EQ(f.Eval<int>("cancelled"), 2);

    // A count of 1 or less fires at once.
    f.Run("long:SetLongClickFun(function() fired[#fired + 1] = true end, 1)");
    f.Down();
    // Checked before Up, so the call must come from the press and not from the release.
    EXPECT_EQ(f.Eval<int>("#fired"), 2);
    f.Up();
}

TEST(PressTest, DownAndUpCallTheirFunctionsFromPointerAndScript) {
    WidgetsFixture f;
    auto* press = f.Box("Press", {400, 300}, {100, 100})->sceneObject()->AddComponent<UIPointDownUpHandler>();
    ASSERT_TRUE(f.env->SetGlobal("press", press));
    f.Run(R"(
        seen = ""
        press:SetClickFunction(function() seen = seen .. "d" end)
        press:SetCancelFunction(function() seen = seen .. "u" end)
    )");
    f.Click(400, 300);
    // Script calls both methods without event data and must get the same "d" and "u" as the real
    // click before it.
    f.Run("press:OnPointerDown(); press:OnPointerUp()");
    EXPECT_EQ(f.Eval<std::string>("seen"), "dudu");
}

TEST(DragIconTest, CentreFollowsThePointerInsideTheView) {
    WidgetsFixture f;
    RectTransform* area = f.Rect("Area", {400, 300}, {400, 200});
    RectTransform* icon = f.Box("Icon", {400, 300}, {100, 50}, area);
    // Starts from a corner pivot so that the checks after OnBeginDrag show that the drag itself
    // moves the pivot and anchor to the centre.
    icon->SetPivot({0, 0});
    auto* drag = icon->sceneObject()->AddComponent<DragIcon>();
    drag->_viewAnchor = Handle<RectTransform>(area);
    // The handlers are called directly with default event data here, and DragTo gets its screen
    // points from the test, so no pointer input is involved.
    PointerEventData e;
    drag->OnBeginDrag(e);
    // With pivot and anchor both at the middle, anchoredPosition is the offset of the icon's
    // centre from the centre of the area, which is what the cases below compare.
    EXPECT_TRUE(icon->pivot() == Vector2(0.5f, 0.5f));
    EXPECT_TRUE(icon->anchorMin() == Vector2(0.5f, 0.5f));
    struct Case {
        Vector2 screen;
        Vector2 expected;
    };
    // hx = 200 - 50 = 150, hy = 100 - 25 = 75
    for (const Case& c : {Case{{450, 320}, {50, 20}}, Case{{700, 300}, {150, 0}}, Case{{0, 0}, {-150, -75}},
                          Case{{400, 500}, {0, 75}}}) {
        // The area's centre is (400, 300), so (450, 320) gives (50, 20) unchanged. (700, 300)
        // gives x = 300, held to 150, and (0, 0) gives (-400, -300), held to (-150, -75).
        drag->DragTo(c.screen);
        EXPECT_TRUE(icon->anchoredPosition() == c.expected)
            << c.screen.x << "," << c.screen.y << " -> " << icon->anchoredPosition().x << ","
            << icon->anchoredPosition().y;
    }
    // An icon wider than the view (hx = -50) lands on hx when the pointer is right of hx and on -hx
    // otherwise.
    icon->SetSizeDelta({500, 50});
    // The order of the two limit tests shows here. 399 gives x = -1, which is above hx = -50 and
    // lands on -50. 340 gives x = -60, which is not above hx but is below -hx = 50, so it lands on
    // 50.
    drag->DragTo({399, 300});
    EXPECT_FLOAT_EQ(icon->anchoredPosition().x, -50);
    drag->DragTo({340, 300});
    EXPECT_FLOAT_EQ(icon->anchoredPosition().x, 50);
    drag->DragTo({500, 300});
    EXPECT_FLOAT_EQ(icon->anchoredPosition().x, -50);
    drag->OnEndDrag(e);
    drag->DragTo({450, 300});
    EXPECT_FLOAT_EQ(icon->anchoredPosition().x, -50);  // not dragging: stays

    // Through the event system, the current pointer position places it.
    icon->SetSizeDelta({100, 50});
    // Back to the middle of the area, so that the press at (400, 300) hits the icon.
    icon->SetAnchoredPosition({0, 0});
    f.MoveTo(400, 300);
    f.Down();
    f.MoveTo(420, 300);
    f.MoveTo(460, 330);
    // (460, 330) is 60 right of and 30 above the area's centre, inside both limits. The icon's
    // centre goes to the pointer itself, so the 20 px that began the drag are not lost as they are
    // with DragUI.
    EXPECT_TRUE(icon->anchoredPosition() == Vector2(60, 30))
        << icon->anchoredPosition().x << "," << icon->anchoredPosition().y << " " << drag->isDraging;
    f.Up();
    EXPECT_FALSE(drag->isDraging);
}

TEST(TipsTest, APressOutsideTheAnchorInvokesTheAction) {
    WidgetsFixture f;
    RectTransform* panel = f.Rect("Panel", {400, 300}, {800, 600});
    RectTransform* tip = f.Rect("Tip", {400, 300}, {200, 100}, panel);
    tip->SetPivot({0, 1});  // the centre is then 100 right of and 50 below the pivot
    // With the pivot at the top left, the 200 x 100 tip covers x 300 to 500 and y 250 to 350. A
    // test that took the position for the centre would get the cases below wrong.
    tip->SetPosition({300, 350, 0});
    // The watcher's own 10 x 10 rectangle plays no part: presses far from it are judged by the
    // anchor alone.
    auto* tips = f.Rect("Watcher", {400, 300}, {10, 10}, panel)->sceneObject()->AddComponent<UITipsExtension>();
    int outside = 0;
    tips->downAction = [&] { ++outside; };
    f.MoveTo(450, 320);
    f.Down();
    f.Up();
    EXPECT_EQ(outside, 0);  // no anchor yet
    tips->anchor = Handle<RectTransform>(tip);
    struct Case {
        Vector2 at;
        int expected;
    };
    // Points on the edge count as inside, as (500, 300) and the corner (300, 250) show. One pixel
    // further out, at x = 501, y = 249 or x = 299, the action runs.
    for (const Case& c : {Case{{450, 320}, 0}, Case{{500, 300}, 0}, Case{{300, 250}, 0}, Case{{501, 300}, 1},
                          Case{{400, 249}, 1}, Case{{299, 350}, 1}}) {
        outside = 0;
        f.MoveTo(c.at.x, c.at.y);
        f.Down();
        f.Frame();  // held: only the frame it went down counts
        f.Up();
        EXPECT_EQ(outside, c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST(ButtonTest, ClicksDebounceByATenthPerButton) {
    WidgetsFixture f;
    auto* a = f.Box("A", {200, 300}, {100, 100})->sceneObject()->AddComponent<Button>();
    auto* b = f.Box("B", {600, 300}, {100, 100})->sceneObject()->AddComponent<Button>();
    int clicksA = 0, clicksB = 0;
    a->onClick.AddListener([&] { ++clicksA; });
    b->onClick.AddListener([&] { ++clicksB; });
    // Press and release within one frame each: move, then down and up 0.02 s apart.
    const auto tap = [&](float x, double dt) {
        // The input is injected directly so that the test sets the length of both frames. One tap
        // lasts dt in all, and consecutive taps are therefore dt apart.
        f.world.inputInjector().MouseMove({x, 300, 0});
        f.world.inputInjector().MouseButtonDown(0);
        f.Frame(dt / 2);
        f.world.inputInjector().MouseButtonUp(0);
        f.Frame(dt / 2);
    };
    f.Frame(1.0);
    tap(200, 0.05);  // accepted at 1.1
    tap(200, 0.05);  // 0.05 s after the accepted click: ignored
    tap(600, 0.05);  // another button keeps its own time
    tap(200, 0.05);  // 0.15 s after A's accepted click: accepted
    EXPECT_EQ(clicksA, 2);
    EXPECT_EQ(clicksB, 1);
}

// Two buttons in one scrolling list get the same upward drag, and only the one with
// ButtonDisableDrag must keep the content still.
TEST(ButtonDisableDragTest, ADragStartingOnTheButtonDoesNotScroll) {
    WidgetsFixture f;
    RectTransform* view = f.Box("Scroll", {400, 300}, {200, 200});
    auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
    RectTransform* content = f.Rect("Content", {400, 300}, {200, 1000}, view);
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    // Without inertia the content does not glide on after the release, so the measured distance
    // comes from the drag alone.
    scroll->SetInertia(false);
    f.Box("Plain", {400, 350}, {200, 50}, content)->sceneObject()->AddComponent<Button>();
    RectTransform* guarded = f.Box("Guarded", {400, 250}, {200, 50}, content);
    guarded->sceneObject()->AddComponent<Button>();
    guarded->sceneObject()->AddComponent<ButtonDisableDrag>();
    f.Frame();
    const auto dragFrom = [&](float y) {
        // Returns how far the content moved, relative to where it was before this drag.
        const float before = content->anchoredPosition().y;
        f.MoveTo(400, y);
        f.Down();
        f.MoveTo(400, y + 20);
        f.MoveTo(400, y + 40);
        f.Up();
        return content->anchoredPosition().y - before;
    };
    // The guarded button goes first: as the content stays in place, y = 350 still lies on the
    // plain button for the next drag.
    EXPECT_NEAR(dragFrom(250), 0, 1e-3);
    // Only a lower bound, since part of the 40 px may go into starting the drag.
    EXPECT_GT(dragFrom(350), 10);
}

}  // namespace
}  // namespace tessary
