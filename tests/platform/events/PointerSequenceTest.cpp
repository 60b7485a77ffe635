#include <gtest/gtest.h>

#include "EventTestSupport.h"

namespace tessary::testing {
namespace {

using Lines = std::vector<std::string>;

TEST_F(EventFixture, ClickRunsDownUpClickOnTheButton) {
    SceneObject* button = Box("Button", {100, 100, 200, 50});
    Box("Label", {100, 100, 200, 50}, button, 1);  // the topmost hit: a child without handlers
    auto* target = button->AddComponent<ClickTarget>();

    MoveTo(150, 120);
    Press();
    EXPECT_EQ(TakeJournal(), Lines{"Button.down"});
    Release();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.up", "Button.click"}));
    ASSERT_EQ(target->clickCounts, std::vector<int>{1});
    const PointerEventData& e = target->lastClick;
    EXPECT_EQ(e.pointerId, PointerInputModule::kMouseLeftId);
    EXPECT_EQ(e.button, PointerEventData::InputButton::Left);
    EXPECT_TRUE(e.pressPosition == Vector2(150, 120));
    EXPECT_EQ(e.pointerPress(), button);
    EXPECT_EQ(e.rawPointerPress.TryGet()->name(), "Label");
    EXPECT_EQ(e.pointerPressRaycast.object()->name(), "Label");
    EXPECT_EQ(e.pointerPressRaycast.module.TryGet(), raycaster_);
    EXPECT_FLOAT_EQ(e.clickTime, 0.2f);  // the press frame's unscaled time
}

TEST_F(EventFixture, ReleaseAwayFromThePressedObjectDoesNotClick) {
    SceneObject* button = Box("Button", {100, 100, 200, 50});
    button->AddComponent<ClickTarget>();
    Box("Other", {400, 100, 100, 100})->AddComponent<ClickTarget>();
    MoveTo(150, 120);
    Press();
    MoveTo(450, 120);  // small moves only: no drag handler anywhere
    Release();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.down", "Button.up"}));

    // Without a down handler the click handler becomes the press target.
    Box("Plain", {600, 0, 100, 100})->AddComponent<ClickOnly>();
    Click(650, 50);
    EXPECT_EQ(TakeJournal(), Lines{"Plain.click"});
}

TEST_F(EventFixture, RightAndMiddleButtonsClickWithTheirOwnPointers) {
    auto* target = Box("Button", {0, 0, 100, 100})->AddComponent<ClickTarget>();
    MoveTo(50, 50);
    Press(1);
    Release(1);
    Press(2);
    Release(2);
    EXPECT_EQ(TakeJournal(), (Lines{"Button.down", "Button.up", "Button.click", "Button.down", "Button.up",
                                    "Button.click"}));
    EXPECT_EQ(target->lastClick.button, PointerEventData::InputButton::Middle);
    EXPECT_EQ(target->lastClick.pointerId, PointerInputModule::kMouseMiddleId);
}

TEST_F(EventFixture, DoubleClickCountsPressesWithinThreeTenthsOfASecond) {
    auto* target = Box("Button", {0, 0, 100, 100})->AddComponent<ClickTarget>();
    auto* other = Box("Other", {200, 0, 100, 100})->AddComponent<ClickTarget>();
    MoveTo(50, 50);
    Press();    // t = 0.2
    Release();  // 0.3
    Press();    // 0.4: 0.2 s after the first press
    Release();
    Press();  // 0.6: 0.2 s after the second
    Release();
    for (int i = 0; i < 3; ++i) Frame();
    Press();  // 1.1: 0.5 s later
    Release();
    EXPECT_EQ(target->clickCounts, (std::vector<int>{1, 2, 3, 1}));

    // A press on another object starts over, even when quick.
    MoveTo(250, 50);
    Press();
    Release();
    EXPECT_EQ(other->clickCounts, std::vector<int>{1});
}

TEST_F(EventFixture, DragOnAChildBeginsOnTheAncestorAfterTheThreshold) {
    SceneObject* list = Box("List", {0, 0, 400, 400});
    auto* drag = list->AddComponent<DragTarget>();
    SceneObject* item = Box("Item", {0, 0, 400, 100}, list, 1);
    item->AddComponent<ClickTarget>();

    MoveTo(100, 50);
    Press();
    EXPECT_EQ(TakeJournal(), (Lines{"Item.down", "List.initDrag"}));
    MoveTo(105, 50);  // 5 px: inside the 10 px threshold
    MoveTo(108, 55);  // 9.4 px
    EXPECT_TRUE(TakeJournal().empty());
    MoveTo(110, 50);  // 10 px: the drag begins and the item loses its press
    EXPECT_EQ(TakeJournal(), (Lines{"List.beginDrag", "Item.up", "List.drag"}));
    Frame();  // no movement: no drag event
    MoveTo(130, 60);
    EXPECT_EQ(TakeJournal(), Lines{"List.drag"});
    EXPECT_TRUE(drag->dragDeltas.back() == Vector2(20, 10));
    Release();
    EXPECT_EQ(TakeJournal(), Lines{"List.endDrag"});  // no second up, no click

    // A handler can drop the threshold: the first movement begins the drag.
    drag->noThreshold = true;
    Press();
    MoveTo(131, 60);
    Release();
    EXPECT_EQ(TakeJournal(), (Lines{"Item.down", "List.initDrag", "List.beginDrag", "Item.up", "List.drag",
                                    "List.endDrag"}));
}

TEST_F(EventFixture, ReleaseOrderIsUpClickDropEndDrag) {
    // An object that is pressed and dragged itself keeps its press through the drag.
    SceneObject* icon = Box("Icon", {0, 0, 100, 100});
    icon->AddComponent<ClickTarget>();
    icon->AddComponent<DragTarget>();
    Box("Slot", {300, 0, 100, 100})->AddComponent<DropTarget>();

    MoveTo(50, 50);
    Press();
    MoveTo(80, 50);
    MoveTo(350, 50);
    TakeJournal();
    Release();
    EXPECT_EQ(TakeJournal(), (Lines{"Icon.up", "Slot.drop", "Icon.endDrag"}));

    // Released over itself after a drag: up, click, end drag (no drop target under it).
    MoveTo(50, 50);
    Press();
    MoveTo(70, 50);
    MoveTo(50, 50);
    TakeJournal();
    Release();
    EXPECT_EQ(TakeJournal(), (Lines{"Icon.up", "Icon.click", "Icon.endDrag"}));
}

TEST_F(EventFixture, EnterAndExitWalkTheHierarchyWithoutAnyButton) {
    SceneObject* panel = Box("Panel", {0, 0, 400, 200});
    panel->AddComponent<HoverTarget>();
    Box("A", {0, 0, 100, 100}, panel, 1)->AddComponent<HoverTarget>();
    Box("B", {200, 0, 100, 100}, panel, 1)->AddComponent<HoverTarget>();

    MoveTo(50, 50);
    EXPECT_EQ(TakeJournal(), (Lines{"A.enter", "Panel.enter"}));
    const PointerEventData* mouse = module_->GetLastPointerEventData(PointerInputModule::kMouseLeftId);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->hovered.size(), 2u);
    MoveTo(250, 50);  // sibling: the common parent stays entered
    EXPECT_EQ(TakeJournal(), (Lines{"A.exit", "B.enter"}));
    MoveTo(350, 150);  // the panel only
    EXPECT_EQ(TakeJournal(), Lines{"B.exit"});
    EXPECT_EQ(mouse->pointerEnter.TryGet(), panel);
    MoveTo(700, 500);  // nothing
    EXPECT_EQ(TakeJournal(), Lines{"Panel.exit"});
    EXPECT_TRUE(mouse->hovered.empty());

    // A destroyed hovered object is simply gone; the others still exit.
    MoveTo(50, 50);
    TakeJournal();
    world_.DestroyImmediate(world_.Find("Panel/A"));
    MoveTo(700, 500);
    EXPECT_EQ(TakeJournal(), Lines{"Panel.exit"});
}

TEST_F(EventFixture, IsPointerOverGameObjectFollowsTheLastStep) {
    Box("Panel", {0, 0, 100, 100});
    EXPECT_FALSE(eventSystem_->IsPointerOverGameObject());
    MoveTo(50, 50);
    EXPECT_TRUE(eventSystem_->IsPointerOverGameObject());
    EXPECT_TRUE(eventSystem_->IsPointerOverGameObject(PointerInputModule::kMouseLeftId));
    EXPECT_FALSE(eventSystem_->IsPointerOverGameObject(7));
    MoveTo(500, 50);
    EXPECT_FALSE(eventSystem_->IsPointerOverGameObject());

    // Touches: over while the finger is down on something, gone after the release.
    world_.inputInjector().TouchBegin(7, {10, 10});
    Frame();
    EXPECT_TRUE(eventSystem_->IsPointerOverGameObject(7));
    world_.inputInjector().TouchEnd(7);
    Frame();
    EXPECT_FALSE(eventSystem_->IsPointerOverGameObject(7));
}

TEST_F(EventFixture, TouchTapEntersPressesClicksAndExits) {
    SceneObject* button = Box("Button", {0, 0, 100, 100});
    button->AddComponent<ClickTarget>();
    button->AddComponent<HoverTarget>();
    world_.inputInjector().TouchBegin(3, {40, 40});
    Frame();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.enter", "Button.down"}));
    world_.inputInjector().TouchMove(3, {42, 41});
    Frame();
    world_.inputInjector().TouchEnd(3);
    Frame();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.up", "Button.click", "Button.exit"}));
    EXPECT_EQ(module_->GetLastPointerEventData(3), nullptr);
    EXPECT_EQ(button->GetComponent<ClickTarget>()->lastClick.pointerId, 3);

    // A cancelled touch releases without a click: its raycast is empty.
    world_.inputInjector().TouchBegin(4, {40, 40});
    Frame();
    world_.inputInjector().TouchCancel(4);
    Frame();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.enter", "Button.down", "Button.up", "Button.exit"}));
}

TEST_F(EventFixture, TouchesSuppressTheMouseAndNoPhantomMouseExists) {
    SceneObject* corner = Box("Corner", {0, 0, 10, 10});
    corner->AddComponent<HoverTarget>();
    Frame();  // the mouse was never used: nothing at (0, 0) is entered
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(module_->mousePresent());
    module_->SetMousePresent(true);
    Frame();
    EXPECT_EQ(TakeJournal(), Lines{"Corner.enter"});
}

TEST_F(EventFixture, ScrollGoesToTheScrollHandlerAboveThePointer) {
    SceneObject* view = Box("View", {0, 0, 300, 300});
    auto* scroll = view->AddComponent<ScrollTarget>();
    Box("Cell", {0, 0, 300, 50}, view, 1);
    MoveTo(10, 10);
    world_.inputInjector().Scroll({0, -2});
    Frame();
    EXPECT_EQ(TakeJournal(), Lines{"View.scroll"});
    EXPECT_TRUE(scroll->lastDelta == Vector2(0, -2));
    Frame();  // no scroll this frame
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(EventFixture, SelectionSubmitCancelAndMoveGoToTheSelectedObject) {
    SceneObject* field = Box("Field", {0, 0, 100, 100});
    auto* select = field->AddComponent<SelectTarget>();
    SceneObject* other = Box("Other", {200, 0, 100, 100});
    other->AddComponent<SelectTarget>();
    eventSystem_->SetSelectedGameObject(field);
    EXPECT_EQ(TakeJournal(), Lines{"Field.select"});
    EXPECT_EQ(eventSystem_->currentSelectedGameObject(), field);

    world_.inputInjector().KeyPress(KeyCode::Return, world_.time().frameCount() + 1);
    Frame();
    Frame();
    world_.inputInjector().KeyPress(KeyCode::Escape, world_.time().frameCount() + 1);
    Frame();
    Frame();
    module_->inputActionsPerSecond = 2;
    world_.inputInjector().KeyDown(KeyCode::RightArrow);
    Frame();
    for (int i = 0; i < 6; ++i) Frame();  // held 0.6 s: one repeat (after 0.5 s), the next is due at 1.0 s
    world_.inputInjector().KeyUp(KeyCode::RightArrow);
    Frame();
    EXPECT_EQ(TakeJournal(), (Lines{"Field.submit", "Field.cancel", "Field.move", "Field.move"}));
    EXPECT_EQ(select->moves, (std::vector<MoveDirection>{MoveDirection::Right, MoveDirection::Right}));

    // Selecting another object deselects the first; pressing on something without a select handler
    // clears the selection.
    eventSystem_->SetSelectedGameObject(other);
    EXPECT_EQ(TakeJournal(), (Lines{"Field.deselect", "Other.select"}));
    Box("Plain", {500, 0, 100, 100});
    MoveTo(550, 50);
    Press();
    Release();
    EXPECT_EQ(TakeJournal(), Lines{"Other.deselect"});
    EXPECT_EQ(eventSystem_->currentSelectedGameObject(), nullptr);
}

TEST_F(EventFixture, DisabledModuleOrEventSystemProcessesNothing) {
    Box("Button", {0, 0, 100, 100})->AddComponent<ClickTarget>();
    MoveTo(50, 50);
    module_->SetEnabled(false);
    EXPECT_EQ(eventSystem_->currentInputModule(), nullptr);
    Press();
    Release();
    EXPECT_TRUE(TakeJournal().empty());
    module_->SetEnabled(true);
    eventSystem_->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
    Press();
    Release();
    EXPECT_TRUE(TakeJournal().empty());
    eventSystem_->SetEnabled(true);
    EXPECT_EQ(EventSystem::current(), eventSystem_);
    Press();
    Release();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.down", "Button.up", "Button.click"}));
}

}  // namespace
}  // namespace tessary::testing
