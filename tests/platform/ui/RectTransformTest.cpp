/*
 * Checks how anchors, pivot, anchored position and size delta turn into a local rect and a local
 * position, and how the reverse derivation works when a position is set directly. Each test builds
 * a small hierarchy with NewRect, changes one input and compares the results with values worked
 * out by hand. A rect is measured from its own pivot, while the local position places that pivot
 * relative to the parent's pivot, so both are needed to locate an edge in the parent. Later tests
 * carry the same geometry into world corners, cloned objects, screen points and subtree bounds.
 */
#include <gtest/gtest.h>

#include "UiFixtures.h"
#include "platform/math/Quaternion.h"
#include "platform/ui/RectTransformUtility.h"

namespace tessary {
namespace {

using testing::SameRect;
using testing::SameVec;

// GoogleTest constructs a new fixture object for each test, so rectangles built in one test are
// not carried into the next through it.
class RectTransformTest : public ::testing::Test, public testing::UiFixture {};

// A 400 x 300 parent, centred pivot, at the origin: its rect is (-200, -150, 400, 300).
struct AnchorCase {
    const char* name;
    // The table rows are filled by position, so reordering these fields would silently change the
    // meaning of every row.
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect rect;         // expected local rect
    Vector3 localPos;  // expected local position
};

TEST_F(RectTransformTest, PointAndStretchedAnchorsWithNonCentrePivots) {
    RectTransform* parent = NewRect("parent");
    parent->SetSizeDelta({400, 300});
    // With stretched anchors the size is the anchor span plus sizeDelta, and the pivot is placed
    // at the pivot fraction of that span. For the insets row the size is 400 - 20 = 380 by 300 -
    // 40 = 260, so the rect starts at -0.25 * 380 = -95 and -0.75 * 260 = -195. The pivot lies at
    // -200 + 0.25 * 400 = -100 and -150 + 0.75 * 300 = 75.
    const AnchorCase cases[] = {
        {"centre point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {100, 50},
         {-50, -25, 100, 50},
         {10, 20, 0}},
        {"top-left point, top-left pivot",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -10},
         {20, 30},
         {0, -30, 20, 30},
         {-190, 140, 0}},
        {"bottom-right point, pivot (1,0)",
         {1, 0},
         {1, 0},
         {1, 0},
         {-5, 5},
         {40, 40},
         {-40, 0, 40, 40},
         {195, -145, 0}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -150, 400, 300}, {0, 0, 0}},
        {"stretch with insets, pivot (0.25, 0.75)",
         {0, 0},
         {1, 1},
         {0.25f, 0.75f},
         {0, 0},
         {-20, -40},
         {-95, -195, 380, 260},
         {-100, 75, 0}},
        {"horizontal stretch, top edge",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -10},
         {-10, 50},
         {-195, -50, 390, 50},
         {0, 140, 0}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The children pile up under one parent, which is harmless because a sibling has no
        // influence on the expected values.
        RectTransform* child =
            NewRect(c.name, parent, c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.sizeDelta);
        EXPECT_TRUE(SameRect(child->rect(), c.rect));
        EXPECT_TRUE(SameVec(child->localPosition(), c.localPos));
        // Reading the anchored position back must give the input, also after the local position
        // has been derived from it.
        EXPECT_TRUE(SameVec(child->anchoredPosition(), c.anchored));
    }
}

TEST_F(RectTransformTest, PivotAndAnchorChangesKeepAnchoredPositionAndSizeDelta) {
    RectTransform* parent = NewRect("parent");
    parent->SetSizeDelta({200, 100});
    RectTransform* child =
        NewRect("child", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {40, 20});
    // With both anchors on one point the reference does not depend on the pivot. The pivot
    // therefore stays at (10, 0) while the rect shifts from (-20, -10) to (0, 0) around it.
    child->SetPivot({0, 0});
    EXPECT_TRUE(SameVec(child->anchoredPosition(), {10, 0}));
    EXPECT_TRUE(SameVec(child->sizeDelta(), {40, 20}));
    EXPECT_TRUE(SameRect(child->rect(), {0, 0, 40, 20}));  // the rectangle moved with its pivot
    EXPECT_TRUE(SameVec(child->localPosition(), {10, 0, 0}));
    // Between these two calls the anchors are briefly stretched. The end result is unaffected
    // because neither setter rewrites the anchored position or size delta: the parent's corner
    // (-100, -50) plus (10, 0) gives (-90, -50).
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({0, 0});
    EXPECT_TRUE(SameVec(child->anchoredPosition(), {10, 0}));
    EXPECT_TRUE(SameVec(child->localPosition(), {-90, -50, 0}));
}

TEST_F(RectTransformTest, OffsetsAndEdgeHelpers) {
    RectTransform* parent = NewRect("parent");
    parent->SetSizeDelta({200, 100});
    RectTransform* child = NewRect("child", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Offsets run from each anchor corner to the matching rect corner, so sizeDelta is offsetMax -
    // offsetMin: -30 - 10 = -40 and -5 - 20 = -25. That leaves 200 - 40 = 160 by 100 - 25 = 75.
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -5});
    EXPECT_TRUE(SameRect(child->rect(), {-80, -37.5f, 160, 75}));
    EXPECT_TRUE(SameVec(child->offsetMin(), {10, 20}));
    EXPECT_TRUE(SameVec(child->offsetMax(), {-30, -5}));
    EXPECT_TRUE(SameVec(child->sizeDelta(), {-40, -25}));

    // The anchors stay stretched over the parent's 200, so a width of 50 has to be stored as 50 -
    // 200 = -150.
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    EXPECT_EQ(child->rect().width, 50);
    EXPECT_EQ(child->sizeDelta().x, -150);

    // Pinning to an edge collapses the anchors of that axis onto it; the horizontal minimum stays
    // at 0.
    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 30);
    EXPECT_TRUE(SameVec(child->anchorMin(), {0, 1}));
    EXPECT_EQ(child->anchorMax().y, 1);
    // The rect's top edge is 10 below the parent's top edge (y = 50).
    EXPECT_EQ(child->localPosition().y + child->rect().yMax(), 40);
    EXPECT_EQ(child->rect().height, 30);
    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 20);
    // The parent's left edge is at -100, and the inset of 5 puts the child's left edge at -95.
    EXPECT_EQ(child->localPosition().x + child->rect().xMin(), -95);
}

// Counts size-change callbacks, so a test can tell a rectangle that was resized from one that only
// moved.
class DimensionCounter : public Component {
    TESSARY_COMPONENT(DimensionCounter, Component)
public:
    int count = 0;
    void OnRectTransformDimensionsChange() override { ++count; }
};

TEST_F(RectTransformTest, ParentSizeChangesPropagateAndNotify) {
    using Counter = DimensionCounter;
    RectTransform* root = NewRect("root");
    root->SetSizeDelta({100, 100});
    RectTransform* mid = NewRect("mid", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10});
    RectTransform* leaf = NewRect("leaf", mid, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    RectTransform* fixed = NewRect("fixed", mid, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // The counters are attached after the layout is built, so they start at zero and record just
    // the resize below.
    auto* midCount = mid->sceneObject()->AddComponent<Counter>();
    auto* leafCount = leaf->sceneObject()->AddComponent<Counter>();
    auto* fixedCount = fixed->sceneObject()->AddComponent<Counter>();

    root->SetSizeDelta({200, 100});
    // The root's extra 100 in width passes through the stretched anchors: 200 - 10 = 190 wide,
    // with the height still 90.
    EXPECT_TRUE(SameRect(mid->rect(), {-95, -45, 190, 90}));
    EXPECT_TRUE(SameVec(leaf->localPosition(), {95, 45, 0}));  // stays in the top-right corner
    EXPECT_EQ(midCount->count, 1);
    EXPECT_EQ(leafCount->count, 0);  // moved, same size
    EXPECT_EQ(fixedCount->count, 0);
    root->SetSizeDelta({200, 100});  // no change, no notification
    EXPECT_EQ(midCount->count, 1);
}

TEST_F(RectTransformTest, CornersOfRotatedAndScaledRectangles) {
    RectTransform* root = NewRect("root");
    root->SetSizeDelta({400, 400});
    root->SetPosition({100, 50, 0});
    RectTransform* r = NewRect("r", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {40, 20});
    r->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    r->SetLocalScale({2, 2, 1});
    // Corners come in the order bottom-left, top-left, top-right, bottom-right. The local ones
    // ignore the rectangle's own rotation and scale.
    const auto local = r->GetLocalCorners();
    EXPECT_TRUE(SameVec(local[0], {0, 0, 0}));
    EXPECT_TRUE(SameVec(local[1], {0, 20, 0}));
    EXPECT_TRUE(SameVec(local[2], {40, 20, 0}));
    EXPECT_TRUE(SameVec(local[3], {40, 0, 0}));
    // Rz(90) maps x to y: the bottom-right corner (40, 0) lies 80 above the pivot.
    const auto world = r->GetWorldCorners();
    EXPECT_TRUE(SameVec(world[0], {100, 50, 0}, 1e-4f));
    // Scale applies before rotation: the top-left (0, 20) becomes (0, 40), turns to (-40, 0) and
    // lands at (60, 50) once the pivot's world position (100, 50) is added.
    EXPECT_TRUE(SameVec(world[1], {60, 50, 0}, 1e-4f));
    EXPECT_TRUE(SameVec(world[2], {60, 130, 0}, 1e-4f));
    EXPECT_TRUE(SameVec(world[3], {100, 130, 0}, 1e-4f));
}

TEST_F(RectTransformTest, OutsideLocalPositionChangesAndReparenting) {
    RectTransform* a = NewRect("a");
    a->SetSizeDelta({100, 100});
    RectTransform* b = NewRect("b");
    b->SetSizeDelta({300, 300});
    b->SetPosition({1000, 0, 0});
    RectTransform* child = NewRect("child", a, {0, 0}, {0, 0}, {0.5f, 0.5f}, {10, 10}, {20, 20});
    // The anchor is the parent's bottom-left corner (-50, -50), and adding the anchored (10, 10)
    // gives (-40, -40).
    EXPECT_TRUE(SameVec(child->localPosition(), {-40, -40, 0}));
    child->SetLocalPosition({-30, -40, 0});  // e.g. a tween on the local position
    EXPECT_TRUE(SameVec(child->anchoredPosition(), {20, 10}));

    // Keeping the local values keeps the anchored position: the child sits at the same anchor.
    child->SetParent(b, false);
    EXPECT_TRUE(SameVec(child->anchoredPosition(), {20, 10}));
    // The corner of the larger parent is (-150, -150), so the same anchored (20, 10) now yields a
    // different local position.
    EXPECT_TRUE(SameVec(child->localPosition(), {-130, -140, 0}));
    // Keeping the world position re-derives the anchored position.
    const Vector3 world = child->position();
    child->SetParent(a, true);
    EXPECT_TRUE(SameVec(child->position(), world, 1e-3f));
    // The child's world position is (870, -140) and the corner of a is at (-50, -50), hence (920,
    // -90). The tolerance allows for rounding on the way through world space.
    EXPECT_TRUE(SameVec(child->anchoredPosition(), {1000 - 130 + 50, -140 + 50}, 1e-3f));
}

TEST_F(RectTransformTest, InstantiateUnderAParentKeepsAnchoredLayout) {
    RectTransform* a = NewRect("a");
    a->SetSizeDelta({100, 100});
    RectTransform* item = NewRect("item", a, {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {-10, 20});
    NewRect("inner", item, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* b = NewRect("b");
    b->SetSizeDelta({300, 200});
    // Passing false keeps the anchored layout, so the copy is laid out against b: 300 - 10 = 290
    // wide, with its top pivot at 100 - 5 = 95.
    SceneObject* copy = world.Instantiate(*item->sceneObject(), b, false);
    RectTransform* rt = RectTransform::Of(copy->transform());
    EXPECT_TRUE(SameRect(rt->rect(), {-145, -20, 290, 20}));
    EXPECT_TRUE(SameVec(rt->localPosition(), {0, 95, 0}));
    RectTransform* inner = RectTransform::Of(rt->Find("inner"));
    ASSERT_NE(inner, nullptr);
    // The nested child must follow the copy's new width too; its centred pivot moves the rect's y
    // from -20 to -10.
    EXPECT_TRUE(SameRect(inner->rect(), {-145, -10, 290, 20}));
}

TEST_F(RectTransformTest, ScreenPointsOnOverlayRectangles) {
    RectTransform* r = NewRect("r");
    r->SetSizeDelta({100, 50});
    r->SetPosition({200, 100, 0});
    Vector2 local;
    // With no camera, screen pixels are used directly as world coordinates, so the local point is
    // (230 - 200, 90 - 100).
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, {230, 90}, nullptr, local));
    EXPECT_TRUE(SameVec(local, {30, -10}, 1e-4f));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*r, {150, 75}, nullptr));    // min edge
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*r, {250, 100}, nullptr));  // max edge
    // The left padding of 20 moves the hit edge from 150 to 170, which leaves 160 outside.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*r, {160, 100}, nullptr, {20, 0, 0, 0}));
    // Seen edge-on (rotated 90 degrees about y) nothing is hit.
    r->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, {200, 100}, nullptr, local));
    // Rotated about z the point is found in the rotated frame.
    r->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, {200, 120}, nullptr, local));
    EXPECT_TRUE(SameVec(local, {20, 0}, 1e-4f));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*r, {200, 140}, nullptr));
    // The rectangle now covers 50 across and 100 up. This point is (0, -40) in its frame, beyond
    // the half height of 25, although it would have been inside before the turn.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*r, {240, 100}, nullptr));
}

TEST_F(RectTransformTest, RelativeBoundsOfASubtree) {
    RectTransform* root = NewRect("root");
    root->SetSizeDelta({100, 100});
    RectTransform* a = NewRect("a", root, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    NewRect("b", a, {1, 1}, {1, 1}, {0, 0}, {5, 5}, {20, 30});
    // The bounds are in root's space and enclose a together with its descendants. Rectangle a
    // spans -50 to -40 on both axes; b starts at -40 + 5 = -35 and ends at (-15, -5), which sets
    // the maximum.
    const Bounds b = RectTransformUtility::CalculateRelativeRectTransformBounds(*root, *a);
    EXPECT_TRUE(SameVec(b.min(), {-50, -50, 0}));
    EXPECT_TRUE(SameVec(b.max(), {-15, -5, 0}));
}

}  // namespace
}  // namespace tessary
