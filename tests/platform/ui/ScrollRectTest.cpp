#include <gtest/gtest.h>

#include <cmath>

#include "UiFixtures.h"
#include "platform/events/PointerEventData.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"

namespace tessary {
namespace {

using testing::SameVec;

// A 200 x 200 scroll view in the middle of an 800 x 600 overlay canvas (its own rect is the view),
// with a content 200 x 1000 anchored to the top: view y in -100..100, content initially 100..-900.
class ScrollRectTest : public ::testing::Test, public testing::UiFixture {
protected:
    ScrollRectTest() {
        Canvas* canvas = MakeCanvas();
        RectTransform* view = NewRect("scroll", canvas->transform());
        view->SetSizeDelta({200, 200});
        scroll = view->sceneObject()->AddComponent<ScrollRect>();
        content = NewRect("content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        Frame();
    }
    PointerEventData At(float x, float y) {
        PointerEventData data;
        data.position = {x, y};
        return data;
    }
    float Y() const { return content->anchoredPosition().y; }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, DragMovesContentByThePointerDeltaAndStretchesElastically) {
    PointerEventData data = At(400, 300);
    scroll->OnInitializePotentialDrag(data);
    scroll->OnBeginDrag(data);
    data.position = {400, 350};
    scroll->OnDrag(data);
    EXPECT_EQ(Y(), 50);
    data.position = {430, 437.5f};  // x is locked: the view is vertical only
    scroll->OnDrag(data);
    EXPECT_EQ(Y(), 137.5f);
    EXPECT_EQ(content->anchoredPosition().x, 0);

    // 50 past the top edge: the content lags by the rubber band.
    data.position = {400, 250};
    scroll->OnDrag(data);
    const float rubber = (1.0f - 1.0f / (50.0f * 0.55f / 200.0f + 1.0f)) * 200.0f;
    EXPECT_FLOAT_EQ(Y(), -rubber);
    EXPECT_FLOAT_EQ(ScrollRect::RubberDelta(50, 200), rubber);
    scroll->OnEndDrag(data);
    EXPECT_FALSE(scroll->dragging());

    // Clamped stops at the edge; Unrestricted follows.
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    data.position = {400, 300};
    scroll->OnBeginDrag(data);
    data.position = {400, 200};
    scroll->OnDrag(data);
    EXPECT_NEAR(Y(), 0, 1e-4);  // bounds go through world corners: float noise only
    scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
    scroll->OnDrag(data);
    EXPECT_EQ(Y(), -100 - rubber);
    scroll->OnEndDrag(data);

    // Another button does nothing.
    PointerEventData right = At(400, 300);
    right.button = PointerEventData::InputButton::Right;
    scroll->OnBeginDrag(right);
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollRectTest, InertiaDeceleratesThenStops) {
    content->SetAnchoredPosition({0, 300});
    scroll->SetVelocity({0, 1000});
    const double dt = 0.02;
    float expectedV = 1000;
    float expectedY = 300;
    for (int i = 0; i < 3; ++i) {
        Frame(dt);
        expectedV *= std::pow(0.135f, static_cast<float>(dt));
        expectedY += expectedV * static_cast<float>(dt);
        EXPECT_FLOAT_EQ(scroll->velocity().y, expectedV);
        EXPECT_FLOAT_EQ(Y(), expectedY);
    }
    for (int i = 0; i < 400 && scroll->velocity().y != 0; ++i) Frame(dt);
    EXPECT_EQ(scroll->velocity().y, 0);
    const float rest = Y();
    EXPECT_GT(rest, 300 + 400);  // travelled about v0 / ln(1 / 0.135) = 500
    EXPECT_LT(rest, 300 + 500);
    Frame(dt);
    EXPECT_EQ(Y(), rest);

    scroll->SetInertia(false);
    scroll->SetVelocity({0, 500});
    Frame(dt);
    EXPECT_EQ(scroll->velocity().y, 0);
    EXPECT_EQ(Y(), rest);
}

TEST_F(ScrollRectTest, ElasticReturnConverges) {
    content->SetAnchoredPosition({0, -60});  // 60 below the top edge
    const float dt = 0.02f;
    float velocity = 0;
    const float expected = Mathf::SmoothDamp(-60, 0, velocity, 0.1f, Mathf::Infinity, dt);
    Frame(dt);
    EXPECT_FLOAT_EQ(Y(), expected);
    EXPECT_FLOAT_EQ(scroll->velocity().y, std::abs(velocity) < 1 ? 0 : velocity);
    for (int i = 0; i < 100; ++i) Frame(dt);
    EXPECT_NEAR(Y(), 0, 0.01);
    EXPECT_EQ(scroll->velocity().y, 0);

    // Past the bottom edge with inertia towards it: the spring wins and brings it back.
    content->SetAnchoredPosition({0, 850});
    scroll->SetVelocity({0, 300});
    for (int i = 0; i < 200; ++i) Frame(dt);
    EXPECT_NEAR(Y(), 800, 0.01);
}

TEST_F(ScrollRectTest, NormalizedPositionRoundTrip) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
    for (float v : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        scroll->SetVerticalNormalizedPosition(v);
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), v, 1e-6) << v;
        EXPECT_NEAR(Y(), (1 - v) * 800, 1e-3) << v;
    }
    // Beyond the ends while stretched.
    content->SetAnchoredPosition({0, -80});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.1f);
    // A content smaller than the view counts as view-sized (grown down from its top pivot): 1 once
    // the view's bottom is above the content's bottom.
    content->SetSizeDelta({0, 100});
    content->SetAnchoredPosition({0, 0});
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);
    content->SetAnchoredPosition({0, -10});
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);

    // Both axes at once on a content wider than the view.
    content->SetSizeDelta({300, 1000});
    scroll->SetHorizontal(true);
    scroll->SetNormalizedPosition({0.5f, 0.5f});
    EXPECT_TRUE(SameVec(scroll->normalizedPosition(), {0.5f, 0.5f}, 1e-5f));
    EXPECT_TRUE(SameVec(content->anchoredPosition(), {0, 400}, 1e-3f));
}

TEST_F(ScrollRectTest, WheelScrollsAgainstItsDelta) {
    scroll->SetScrollSensitivity(10);
    content->SetAnchoredPosition({0, 50});
    PointerEventData wheel = At(400, 300);
    wheel.scrollDelta = {0, 2};
    scroll->OnScroll(wheel);
    EXPECT_EQ(Y(), 30);
    // A horizontal wheel moves a vertical-only view when it is the larger component.
    wheel.scrollDelta = {3, 1};
    scroll->OnScroll(wheel);
    EXPECT_EQ(Y(), 60);
}

TEST_F(ScrollRectTest, ScrollbarFollowsAndDrives) {
    RectTransform* barRect = NewRect("bar", scroll->transform(), {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {20, 0});
    auto* bar = barRect->sceneObject()->AddComponent<Scrollbar>();
    RectTransform* handle = NewRect("handle", barRect, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    bar->SetHandleRect(handle);
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    scroll->SetVerticalScrollbar(bar);
    std::vector<Vector2> changes;
    scroll->onValueChanged.AddListener([&](Vector2 v) { changes.push_back(v); });
    content->SetAnchoredPosition({0, 200});
    Frame();
    EXPECT_FLOAT_EQ(bar->size(), 0.2f);
    EXPECT_FLOAT_EQ(bar->value(), 0.75f);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0].y, 0.75f);
    Frame();
    EXPECT_EQ(changes.size(), 1u);  // nothing moved
    bar->SetValue(0.25f);
    EXPECT_NEAR(Y(), 600, 1e-3);

    // AutoHide hides the bar once the content fits.
    scroll->SetVerticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    content->SetSizeDelta({0, 150});
    Frame();
    EXPECT_FALSE(barRect->sceneObject()->activeSelf());
}

TEST_F(ScrollRectTest, AutoHideAndExpandViewportGivesSpaceBack) {
    RectTransform* viewport =
        NewRect("viewport", scroll->transform(), {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0});
    content->SetParent(viewport, false);
    scroll->SetViewport(viewport);
    RectTransform* barRect = NewRect("bar", scroll->transform(), {1, 0}, {1, 1}, {1, 1}, {0, 0}, {20, 0});
    barRect->sceneObject()->AddComponent<Image>();  // hiding its graphic marks the scroll view's layout
    auto* bar = barRect->sceneObject()->AddComponent<Scrollbar>();
    bar->SetHandleRect(NewRect("handle", barRect, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}));
    scroll->SetVerticalScrollbar(bar);
    scroll->SetVerticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scroll->SetVerticalScrollbarSpacing(5);
    Frame();
    EXPECT_EQ(viewport->rect().width, 200 - 25);
    EXPECT_TRUE(barRect->sceneObject()->activeSelf());
    content->SetSizeDelta({0, 150});
    Frame();
    Frame();
    EXPECT_EQ(viewport->rect().width, 200);
    EXPECT_FALSE(barRect->sceneObject()->activeSelf());
}

}  // namespace
}  // namespace tessary
