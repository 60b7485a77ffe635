/*
 * Drives buttons, toggles, sliders, scrollbars and dropdowns by calling their setters and pointer
 * handlers directly, without an event system in between. Widgets hang under one overlay canvas on
 * an 800x600 screen, which fixes the coordinates used for presses. Listeners record the events in
 * local variables, so a test can check how often and in what order they fire as well as the final
 * state. Where a result needs time, such as a colour fade or the removal of a destroyed object,
 * the test runs a frame before looking.
 */
#include <gtest/gtest.h>

#include "UiFixtures.h"
#include "platform/events/PointerEventData.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace tessary {
namespace {

using testing::SameVec;

class WidgetTest : public ::testing::Test, public testing::UiFixture {
protected:
    // Without a parent the widget goes under the fixture's canvas. The returned component belongs
    // to its scene object, so the caller must not delete it.
    template <class T>
    T* Make(const std::string& name, Transform* parent = nullptr, Vector2 size = {100, 30}) {
        RectTransform* rt = NewRect(name, parent ? parent : canvas->transform());
        rt->SetSizeDelta(size);
        return rt->sceneObject()->AddComponent<T>();
    }
    // The same point goes into the current position and the press raycast, so a handler sees one
    // consistent press whichever it reads.
    PointerEventData Pointer(Vector2 position = {}) {
        PointerEventData data;
        data.position = position;
        data.pointerPressRaycast.screenPosition = position;
        return data;
    }
    // Built after the UiFixture base, so the world exists and the screen already has its size.
    Canvas* canvas = MakeCanvas();
};

// The 0.1 s debounce on real (unscaled) time, for clicks and submits.
TEST_F(WidgetTest, ButtonDebounceOnRealTime) {
    auto* button = Make<Button>("button");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    PointerEventData click = Pointer();
    BaseEventData submit;

    clock->Advance(0.05);  // 0.05 s after start-up: too close to the initial nowclicktime of 0
    button->OnPointerClick(click);
    EXPECT_EQ(clicks, 0);
    // Brings the clock to 1.0 s, the time that the accepted click stores in nowclicktime.
    clock->Advance(0.95);
    button->OnPointerClick(click);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->nowclicktime, 1.0f);
    clock->Advance(0.05);
    button->OnPointerClick(click);
    button->OnSubmit(submit);
    EXPECT_EQ(clicks, 1);  // both ignored, and they did not move the reference time
    clock->Advance(0.10);  // 0.15 s after the accepted click
    button->OnSubmit(submit);
    EXPECT_EQ(clicks, 2);
    clock->Advance(0.1);  // exactly the minimum
    button->OnPointerClick(click);
    EXPECT_EQ(clicks, 3);

    // Scaled time does not matter; a non-left button, a disabled or hidden button does not click.
    world.time().SetTimeScale(0.0);
    // Long enough to clear the debounce, so the refusals below come from the mouse button or the
    // interactable state. Refused clicks leave the reference time alone, so the last click is
    // accepted without another advance.
    clock->Advance(1.0);
    PointerEventData right = Pointer();
    right.button = PointerEventData::InputButton::Right;
    button->OnPointerClick(right);
    EXPECT_EQ(clicks, 3);
    button->SetInteractable(false);
    button->OnPointerClick(click);
    EXPECT_EQ(clicks, 3);
    button->SetInteractable(true);
    // The group sits on the canvas, above the button, so its setting has to reach down to
    // descendants.
    canvas->sceneObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
    button->OnPointerClick(click);
    EXPECT_EQ(clicks, 3);
    canvas->sceneObject()->GetComponent<CanvasGroup>()->SetInteractable(true);
    button->OnPointerClick(click);
    EXPECT_EQ(clicks, 4);
}

TEST_F(WidgetTest, ButtonColourTransitions) {
    auto* image = Make<Image>("button");
    // The Image is already on the object when the Button is added, and the button takes it as its
    // target graphic without being told.
    auto* button = image->sceneObject()->AddComponent<Button>();
    EXPECT_EQ(button->targetGraphic(), image);
    PointerEventData data = Pointer();
    button->OnPointerEnter(data);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Highlighted);
    button->OnPointerDown(data);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    Frame(0.1);  // the fade duration
    // The tint is read from the canvas renderer, where the transition applies it, rather than from
    // the image's own colour.
    EXPECT_TRUE(image->canvasRendererColor().Equals(button->colors().pressedColor));
    // The pointer is still inside and pressed at this point, so the disabled state has to win over
    // both.
    button->SetInteractable(false);
    Frame(0.1);
    EXPECT_TRUE(image->canvasRendererColor().Equals(button->colors().disabledColor));
}

TEST_F(WidgetTest, ToggleGroupSwitching) {
    auto* group = Make<ToggleGroup>("group");
    Toggle* toggles[3];
    Image* checks[3];
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        toggles[i] = Make<Toggle>("t" + std::to_string(i), group->transform());
        checks[i] = Make<Image>("check", toggles[i]->transform());
        toggles[i]->SetGraphic(checks[i]);
        toggles[i]->SetGroup(group);
        // The listeners are in place before the first frame, so the log also catches the toggle
        // that the group turns on at start. i is captured by value because it changes with the
        // loop.
        toggles[i]->onValueChanged.AddListener(
            [&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
    }
    Frame();  // the group starts and turns the first toggle on
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"0+"}));
    log.clear();

    PointerEventData click = Pointer();
    toggles[2]->OnPointerClick(click);
    // The old toggle reports off before the new one reports on, so listeners hear of the switch in
    // that order.
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[2]}));
    Frame(0.1);  // check marks fade over 0.1 s
    EXPECT_EQ(checks[2]->GetAlpha(), 1.0f);
    EXPECT_EQ(checks[0]->GetAlpha(), 0.0f);

    // Clicking the one that is on keeps it on, and still reports.
    log.clear();
    toggles[2]->OnPointerClick(click);
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"2+"}));

    group->SetAllowSwitchOff(true);
    // With switching off allowed, a click on the active toggle turns it off and may leave the
    // group with none on.
    toggles[2]->OnPointerClick(click);
    EXPECT_FALSE(group->AnyTogglesOn());
    // Turns the toggle on silently; the log is cleared afterwards too, so it holds only what
    // SetAllTogglesOff causes.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggles[1]->isOn());
    log.clear();
    group->SetAllowSwitchOff(false);
    // Clears the group even though switching off is no longer allowed: that rule holds back
    // clicks, not this call. Toggle 1 still reports the change.
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(log, (std::vector<std::string>{"1-"}));

    ScopedLogCapture capture;
    auto* stranger = Make<Toggle>("stranger");
    // A toggle outside the group is answered with a logged error naming both objects, and the test
    // carries on.
    group->NotifyToggleOn(*stranger);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Toggle stranger is not part of ToggleGroup group"));
}

TEST_F(WidgetTest, SliderDrivesFillAndHandle) {
    auto* slider = Make<Slider>("slider", nullptr, {200, 20});
    RectTransform* fillArea =
        NewRect("fill area", slider->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* fill = NewRect("fill", fillArea, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* handleArea =
        NewRect("handle area", slider->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* handle = NewRect("handle", handleArea, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {10, 0});
    slider->SetFillRect(fill);
    slider->SetHandleRect(handle);
    slider->SetMaxValue(10);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->SetValue(2.5f);
    // 2.5 of 10 is 0.25. The fill's right anchor moves there, giving 0.25 * 200 = 50 units, and
    // the handle's anchors move to the same fraction.
    EXPECT_EQ(slider->normalizedValue(), 0.25f);
    EXPECT_TRUE(SameVec(fill->anchorMax(), {0.25f, 1}));
    EXPECT_EQ(fill->rect().width, 50);
    EXPECT_TRUE(SameVec(handle->anchorMin(), {0.25f, 0}));
    slider->SetValue(20);  // clamped
    EXPECT_EQ(slider->value(), 10);
    slider->SetWholeNumbers(true);
    slider->SetValue(2.5f);  // rounds half to even
    EXPECT_EQ(slider->value(), 2);
    // Three events for three changes: turning on whole numbers reports nothing, since 10 is
    // already whole.
    EXPECT_EQ(values, (std::vector<float>{2.5f, 10, 2}));
    slider->SetDirection(Slider::Direction::RightToLeft);
    // The value is 2, so normalized 0.2; from right to left the fill spans 0.8 to 1, and its left
    // anchor moves instead.
    EXPECT_TRUE(SameVec(fill->anchorMin(), {0.8f, 0}));

    // A Filled image as the fill: its fill amount follows instead of the anchors.
    auto* image = fill->sceneObject()->AddComponent<Image>();
    image->SetType(Image::ImageType::Filled);
    // The Image was added after the fill rect was first set, so the rect is set again before the
    // slider is expected to drive the fill amount.
    slider->SetFillRect(fill);
    // 0.6 of 10 is the whole number 6, so rounding leaves the fill amount at 0.6.
    slider->SetNormalizedValue(0.6f);
    EXPECT_EQ(image->fillAmount(), 0.6f);
    EXPECT_TRUE(SameVec(fill->anchorMax(), {1, 1}));

    // A press on the track, 150 of 200 from the left: 0.75 (right to left: 0.25 -> value 2.5 -> 2).
    slider->SetDirection(Slider::Direction::LeftToRight);
    // The slider is 200 wide and centred on x 400, so its left edge is at 300 and the press at
    // 450. The handle is around x 420 and 10 wide, so the press misses it and the value jumps to
    // the pressed point.
    PointerEventData press = Pointer({400 - 100 + 150, 300});
    slider->OnPointerDown(press);
    EXPECT_EQ(slider->value(), 8);  // 7.5 rounds to even
}

TEST_F(WidgetTest, ScrollbarHandleAndSteps) {
    auto* bar = Make<Scrollbar>("bar", nullptr, {200, 20});
    RectTransform* area = NewRect("area", bar->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* handle = NewRect("handle", area, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    bar->SetHandleRect(handle);
    bar->SetValue(0.5f);
    // The handle covers a size of 0.2 and travels over the remaining 0.8: 0.5 * 0.8 = 0.4 for the
    // near edge, 0.6 for the far one.
    EXPECT_TRUE(SameVec(handle->anchorMin(), {0.4f, 0}));
    EXPECT_TRUE(SameVec(handle->anchorMax(), {0.6f, 1}));
    bar->SetSize(0.5f);
    // A size of 0.5 leaves 0.5 to travel, so the near edge is at 0.5 * 0.5 = 0.25.
    EXPECT_TRUE(SameVec(handle->anchorMin(), {0.25f, 0}));
    // The handle now moves along y and spans the full width. Value 0 is the top, so a handle of
    // size 0.5 covers y 0.5 to 1.
    bar->SetDirection(Scrollbar::Direction::TopToBottom);
    bar->SetValue(0.0f);
    EXPECT_TRUE(SameVec(handle->anchorMin(), {0, 0.5f}));
    EXPECT_TRUE(SameVec(handle->anchorMax(), {1, 1}));
    bar->SetNumberOfSteps(3);
    bar->SetValue(0.3f);
    // Three steps allow 0, 0.5 and 1; 0.3 * 2 = 0.6 rounds to step 1, which is 0.5.
    EXPECT_EQ(bar->value(), 0.5f);
    bar->SetValue(1.7f);  // a scroll view may overshoot; the handle stays inside
    EXPECT_TRUE(SameVec(handle->anchorMin(), {0, 0}));
}

TEST_F(WidgetTest, DropdownOptionsCaptionAndList) {
    auto* dropdown = Make<Dropdown>("dropdown");
    auto* caption = Make<Text>("label", dropdown->transform());
    dropdown->SetCaptionText(caption);
    std::vector<int> changes;
    dropdown->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
    // Adding the first options fills the caption from option 0 but reports no change, as the list
    // checked below shows.
    dropdown->AddOptions(std::vector<std::string>{"red", "green", "blue"});
    EXPECT_EQ(caption->text(), "red");
    dropdown->SetValue(2);
    EXPECT_EQ(caption->text(), "blue");
    dropdown->SetValue(2);
    dropdown->SetValue(7);  // clamped to the last option, which it already is
    // Three calls give two reports, so a listener can be told of a value equal to the one it
    // already has.
    EXPECT_EQ(changes, (std::vector<int>{2, 2}));
    dropdown->SetValueWithoutNotify(1);
    EXPECT_EQ(caption->text(), "green");

    // The list: template > viewport > content > item (toggle) > item label.
    RectTransform* tmpl =
        NewRect("Template", dropdown->transform(), {0, 0}, {1, 0}, {0.5f, 1}, {0, 2}, {0, 150});
    RectTransform* content = NewRect("Content", tmpl, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 28});
    RectTransform* item = NewRect("Item", content, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 20});
    auto* itemToggle = item->sceneObject()->AddComponent<Toggle>();
    (void)itemToggle;
    auto* itemLabel = Make<Text>("Item Label", item);
    dropdown->SetTemplate(tmpl);
    dropdown->SetItemText(itemLabel);
    // The template stays hidden while the list is shown: opening works on a copy, and the template
    // is checked again below.
    tmpl->sceneObject()->SetActive(false);
    PointerEventData click = Pointer();
    dropdown->OnPointerClick(click);
    ASSERT_TRUE(dropdown->IsExpanded());
    Transform* listContent = dropdown->list()->transform()->Find("Content");
    ASSERT_NE(listContent, nullptr);
    // Copied items are named by index and option text, which lets the test find them by name.
    Transform* second = listContent->Find("Item 1: green");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sceneObject()->GetComponentInChildren<Text>()->text(), "green");
    // Option 1 was chosen silently above, and the open list still marks it as selected.
    EXPECT_TRUE(second->sceneObject()->GetComponent<Toggle>()->isOn());
    EXPECT_FALSE(tmpl->sceneObject()->activeSelf());
    // Three items of 20, stacked from the top of the content.
    EXPECT_EQ(RectTransform::Of(listContent)->rect().height, 60 + 28 - 20);

    Toggle* third = listContent->Find("Item 2: blue")->sceneObject()->GetComponent<Toggle>();
    // Clicking an item selects its option and closes the list at once, while the objects
    // themselves last until the frame ends.
    third->OnPointerClick(click);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_FALSE(dropdown->IsExpanded());
    Frame();  // the list and the blocker are gone at the end of the frame
    EXPECT_EQ(dropdown->transform()->Find("Dropdown List"), nullptr);
    EXPECT_EQ(canvas->transform()->Find("Blocker"), nullptr);

    // With no options left the value falls back to 0 and the caption is emptied, so no old text
    // remains.
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text(), "");
}

}  // namespace
}  // namespace tessary
