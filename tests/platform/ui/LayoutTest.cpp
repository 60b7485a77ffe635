/*
 * Checks the rectangles that layout groups, the grid and the size fitter give to their children,
 * and the sizes they report upwards. A test builds a small tree of rects, sets the group's options
 * and runs Update() or an immediate rebuild, since positions are valid only after a layout pass.
 * Results are read as offsets from the parent's top-left corner, which makes padding, spacing and
 * sizes add up directly. Padding is given as left, right, top, bottom.
 */
#include <gtest/gtest.h>

#include "UiFixtures.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"

namespace tessary {
namespace {

using testing::SameRect;
using testing::SameVec;

class LayoutTest : public ::testing::Test, public testing::UiFixture {
protected:
    // Where a child's rect starts, measured from the parent's top-left corner (y downwards).
    static Vector2 TopLeftOffset(const RectTransform& child) {
        // The parent must have a RectTransform. Both rects are relative to their own pivots, so
        // the child's local position has to be added before the edges can be compared: a child at
        // x -115 with xMin -25 in a parent with xMin -150 starts at 10. For y the difference is
        // taken from the top edges, which turns it downwards.
        const Rect p = RectTransform::Of(child.parent())->rect();
        const Rect r = child.rect();
        return {child.localPosition().x + r.xMin() - p.xMin(),
                p.yMax() - (child.localPosition().y + r.yMax())};
    }
    // Sets the width properties alone; the element provides no heights, so these children take
    // their height from the group.
    LayoutElement* Element(RectTransform* rt, float minW, float prefW, float flexW) {
        auto* e = rt->sceneObject()->AddComponent<LayoutElement>();
        e->SetMinWidth(minW);
        e->SetPreferredWidth(prefW);
        e->SetFlexibleWidth(flexW);
        return e;
    }
};

TEST_F(LayoutTest, HorizontalGroupSharesSpaceByMinPreferredAndFlexible) {
    RectTransform* row = NewRect("row");
    row->SetSizeDelta({300, 100});
    auto* group = row->sceneObject()->AddComponent<HorizontalLayoutGroup>();
    group->SetPadding({10, 10, 5, 5});
    group->SetSpacing(10);
    // With forced expansion off, the flexible values alone share out the surplus, and a, with
    // flexible 0, has to stay at its preferred 50.
    group->SetChildForceExpandWidth(false);
    RectTransform* a = NewRect("a", row);
    RectTransform* b = NewRect("b", row);
    RectTransform* c = NewRect("c", row);
    Element(a, 20, 50, 0);
    Element(b, 30, 60, 1);
    Element(c, 40, 70, 2);
    Update();
    // Padding 20 and two gaps of 10 add 40 to the children's sums: 90 + 40 = 130 minimum and 180 +
    // 40 = 220 preferred. The row is 300 wide, which leaves the 80 shared below.
    EXPECT_EQ(group->minWidth(), 130);
    EXPECT_EQ(group->preferredWidth(), 220);
    EXPECT_EQ(group->flexibleWidth(), 3);
    // 80 units of surplus go to b and c in the ratio 1 : 2.
    EXPECT_EQ(a->rect().width, 50);
    EXPECT_NEAR(b->rect().width, 60 + 80.0f / 3, 1e-4);
    EXPECT_NEAR(c->rect().width, 70 + 160.0f / 3, 1e-4);
    EXPECT_TRUE(SameVec(TopLeftOffset(*a), {10, 5}));
    EXPECT_TRUE(SameVec(TopLeftOffset(*b), {70, 5}));
    EXPECT_NEAR(TopLeftOffset(*c).x, 10 + 50 + 10 + 60 + 80.0f / 3 + 10, 1e-4);
    // Cross axis: controlled and force-expanded, so the full inner height 90.
    EXPECT_EQ(a->rect().height, 90);
    // The group re-anchors its children to the parent's top-left corner, whatever anchors they had
    // before.
    EXPECT_TRUE(SameVec(a->anchorMin(), {0, 1}));

    // Between min and preferred the sizes interpolate: (175 - 130) / (220 - 130) = 0.5.
    row->SetSizeDelta({175, 100});
    Update();
    // Halfway between minimum and preferred: 20 + 15, 30 + 15 and 40 + 15. The flexible values
    // play no part until the preferred sizes are met.
    EXPECT_EQ(a->rect().width, 35);
    EXPECT_EQ(b->rect().width, 45);
    EXPECT_EQ(c->rect().width, 55);
    EXPECT_TRUE(SameVec(TopLeftOffset(*c), {10 + 35 + 10 + 45 + 10, 5}));

    // Reversed: c comes first.
    group->SetReverseArrangement(true);
    Update();
    EXPECT_TRUE(SameVec(TopLeftOffset(*c), {10, 5}));
    // Reversal changes the positions but not the sizes: a now follows c (55) and b (45), with a
    // gap after both.
    EXPECT_TRUE(SameVec(TopLeftOffset(*a), {10 + 55 + 10 + 45 + 10, 5}));
}

// "Control" lets the group set a child's size from its layout properties; "force expand" shares
// spare room among the children's slots. The two are independent, so the table combines them.
struct VerticalCase {
    const char* name;
    bool controlHeight, forceExpandHeight, controlWidth;
    TextAnchor alignment;
    // expected child 0 and 1: offset from the top-left, and size
    Vector2 offset0, size0, offset1, size1;
};

TEST_F(LayoutTest, VerticalGroupControlAndForceExpand) {
    // A 200 x 200 column, no padding, spacing 10; children of size 50 x 40 (sizeDelta) whose layout
    // preferred height is 30 (min 20).
    const VerticalCase cases[] = {
        {"control + expand", true, true, true, TextAnchor::UpperLeft, {0, 0}, {200, 95}, {0, 105}, {200, 95}},
        {"control, no expand",
         true,
         false,
         true,
         TextAnchor::UpperLeft,
         {0, 0},
         {200, 30},
         {0, 40},
         {200, 30}},
        {"no control, expand",
         false,
         true,
         false,
         TextAnchor::UpperLeft,
         {0, 0},
         {50, 40},
         {0, 105},
         {50, 40}},
        {"no control, no expand, centred",
         false,
         false,
         false,
         TextAnchor::MiddleCenter,
         {75, 55},
         {50, 40},
         {75, 105},
         {50, 40}},
        {"control, no expand, lower right",
         true,
         false,
         false,
         TextAnchor::LowerRight,
         {150, 130},
         {50, 30},
         {150, 170},
         {50, 30}},
    };
    for (const VerticalCase& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* col = NewRect(c.name);
        col->SetSizeDelta({200, 200});
        auto* group = col->sceneObject()->AddComponent<VerticalLayoutGroup>();
        group->SetSpacing(10);
        // Without control the child keeps its sizeDelta even when its slot grows: two slots of
        // (200 - 10) / 2 = 95 put the second child at 105, still 40 high. Without expansion the
        // children stay packed and the alignment moves the block: 40 + 10 + 40 = 90 leaves 110, so
        // centred content starts at 55.
        group->SetChildControlHeight(c.controlHeight);
        group->SetChildForceExpandHeight(c.forceExpandHeight);
        group->SetChildControlWidth(c.controlWidth);
        // Width expansion is on in every case, yet a child whose width is not controlled must stay
        // 50 wide.
        group->SetChildForceExpandWidth(true);
        group->SetChildAlignment(c.alignment);
        RectTransform* kids[2];
        for (RectTransform*& kid : kids) {
            kid = NewRect("kid", col);
            // The height of 40 differs on purpose from the preferred 30 below, so the result shows
            // which of the two the group used.
            kid->SetSizeDelta({50, 40});
            auto* e = kid->sceneObject()->AddComponent<LayoutElement>();
            e->SetMinHeight(20);
            e->SetPreferredHeight(30);
        }
        // Lays out this column at once, so the checks below need no canvas update.
        LayoutRebuilder::ForceRebuildLayoutImmediate(col);
        EXPECT_TRUE(SameVec(TopLeftOffset(*kids[0]), c.offset0));
        EXPECT_TRUE(SameVec(kids[0]->rect().size(), c.size0));
        EXPECT_TRUE(SameVec(TopLeftOffset(*kids[1]), c.offset1));
        EXPECT_TRUE(SameVec(kids[1]->rect().size(), c.size1));
    }
}

// The corner decides where child 0 goes and the axis which direction fills first. Cells count from
// the top-left whatever the corner, so row 0 is the upper row.
struct GridCase {
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    // cell (column, row) of children 0..4
    int cells[5][2];
};

TEST_F(LayoutTest, GridPlacementsForEachStartCornerAndAxis) {
    using Corner = GridLayoutGroup::Corner;
    using Axis = GridLayoutGroup::Axis;
    // 5 cells of 10 x 10 with spacing 2 in a 40 x 30 rect: 3 columns, 2 rows fit.
    const GridCase cases[] = {
        {Corner::UpperLeft, Axis::Horizontal, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        {Corner::UpperRight, Axis::Horizontal, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}},
        {Corner::LowerLeft, Axis::Horizontal, {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}}},
        {Corner::LowerRight, Axis::Horizontal, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}}},
        {Corner::UpperLeft, Axis::Vertical, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
        {Corner::LowerRight, Axis::Vertical, {{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}}},
    };
    for (const GridCase& c : cases) {
        // Two digits identify a failing case: the corner's value, then the axis's.
        SCOPED_TRACE(static_cast<int>(c.corner) * 10 + static_cast<int>(c.axis));
        RectTransform* box = NewRect("grid");
        box->SetSizeDelta({40, 30});
        auto* grid = box->sceneObject()->AddComponent<GridLayoutGroup>();
        // Three columns need 3 x 10 + 2 x 2 = 34 of 40, and a fourth would need 46. Two rows need
        // 22 of 30, and a third would need 34.
        grid->SetCellSize({10, 10});
        grid->SetSpacing({2, 2});
        grid->SetStartCorner(c.corner);
        grid->SetStartAxis(c.axis);
        RectTransform* kids[5];
        for (RectTransform*& kid : kids) kid = NewRect("cell", box);
        Update();
        for (int i = 0; i < 5; ++i) {
            // One cell plus its spacing is 12, so cell (2, 1) starts at (24, 12). The unused space
            // stays at the right and bottom, even when filling starts in the lower right corner.
            EXPECT_TRUE(SameVec(TopLeftOffset(*kids[i]), {12.0f * c.cells[i][0], 12.0f * c.cells[i][1]}))
                << i;
            EXPECT_TRUE(SameVec(kids[i]->rect().size(), {10, 10}));
        }
    }
}

TEST_F(LayoutTest, GridConstraintsAlignmentAndInputs) {
    RectTransform* box = NewRect("grid");
    box->SetSizeDelta({100, 100});
    auto* grid = box->sceneObject()->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({20, 10});
    grid->SetSpacing({5, 5});
    grid->SetPadding({3, 4, 6, 8});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    // Three children in two columns need two rows, the second one half empty. The block is centred
    // by its full grid size, so the lone third cell stays in the left column.
    grid->SetConstraintCount(2);
    grid->SetChildAlignment(TextAnchor::MiddleCenter);
    RectTransform* kids[3];
    for (RectTransform*& kid : kids) kid = NewRect("cell", box);
    Update();
    // 2 columns x 2 rows = 45 x 25, centred in the padded area.
    const float x0 = 3 + (100 - 45 - 7) * 0.5f;
    const float y0 = 6 + (100 - 25 - 14) * 0.5f;
    EXPECT_TRUE(SameVec(TopLeftOffset(*kids[0]), {x0, y0}));
    EXPECT_TRUE(SameVec(TopLeftOffset(*kids[1]), {x0 + 25, y0}));
    EXPECT_TRUE(SameVec(TopLeftOffset(*kids[2]), {x0, y0 + 15}));
    // The preferred size counts cells, gaps and padding but not the current rect: 7 + 45 = 52 wide
    // and 14 + 25 = 39 high.
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(box), 7 + 25 * 2 - 5);
    EXPECT_EQ(LayoutUtility::GetPreferredHeight(box), 14 + 15 * 2 - 5);
    EXPECT_EQ(LayoutUtility::GetFlexibleWidth(box), 0);  // -1 means "not provided"

    grid->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount);
    grid->SetConstraintCount(1);
    Update();
    // With one row the constraint gives three columns, 3 x 20 + 2 x 5 = 70 wide, and the third
    // cell starts two steps of 25 into the block.
    EXPECT_TRUE(
        SameVec(TopLeftOffset(*kids[2]), {3 + (100 - 70 - 7) * 0.5f + 50, 6 + (100 - 10 - 14) * 0.5f}));
}

TEST_F(LayoutTest, LayoutPropertiesByPriority) {
    RectTransform* r = NewRect("r");
    auto* low = r->sceneObject()->AddComponent<LayoutElement>();
    low->SetPreferredWidth(80);
    low->SetMinWidth(10);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(r), 80);
    auto* high = r->sceneObject()->AddComponent<LayoutElement>();
    // The priority beats the first element's default one, so its preferred 30 wins although 80 is
    // larger.
    high->SetLayoutPriority(2);
    high->SetPreferredWidth(30);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(r), 30);
    EXPECT_EQ(LayoutUtility::GetMinWidth(r), 10);  // the high one does not provide a min
    // Raising the minimum lifts the result from 30 to 50, since the preferred width is the larger
    // of the two.
    high->SetMinWidth(50);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(r), 50);  // never below the min
    // A disabled element is skipped for both properties, so the values of the other one apply
    // again.
    high->SetEnabled(false);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(r), 80);
}

TEST_F(LayoutTest, IgnoredAndInactiveChildrenTakeNoSpace) {
    RectTransform* col = NewRect("col");
    col->SetSizeDelta({100, 100});
    auto* group = col->sceneObject()->AddComponent<VerticalLayoutGroup>();
    group->SetChildForceExpandHeight(false);
    RectTransform* a = NewRect("a", col);
    RectTransform* ignored = NewRect("ignored", col);
    RectTransform* hidden = NewRect("hidden", col);
    RectTransform* b = NewRect("b", col);
    // All four ask for 20, so a wrongly counted child would show up as a larger offset for b and a
    // preferred height above 40.
    for (RectTransform* r : {a, ignored, hidden, b})
        r->sceneObject()->AddComponent<LayoutElement>()->SetPreferredHeight(20);
    ignored->sceneObject()->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    hidden->sceneObject()->SetActive(false);
    Update();
    EXPECT_EQ(group->rectChildren().size(), 2u);
    EXPECT_TRUE(SameVec(TopLeftOffset(*b), {0, 20}));
    EXPECT_EQ(group->preferredHeight(), 40);
}

// Nested groups: the content grows with its children through a ContentSizeFitter.
TEST_F(LayoutTest, FitterOnNestedGroups) {
    // Stretched along the parent's top edge with the pivot at the top, so the fitted height
    // extends downwards.
    RectTransform* content = NewRect("content", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* column = content->sceneObject()->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(5);
    column->SetChildForceExpandHeight(false);
    // The fitter sits on the same object as the group: the group reports the preferred height and
    // the fitter applies it to the rect.
    auto* fitter = content->sceneObject()->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    RectTransform* rows[3];
    for (RectTransform*& row : rows) {
        row = NewRect("row", content);
        auto* h = row->sceneObject()->AddComponent<HorizontalLayoutGroup>();
        // A row is as high as its tallest cell plus this padding: 10 + 2 + 2 = 14. Three rows and
        // two gaps of 5 make 52, and the third row starts at 2 x (14 + 5) = 38.
        h->SetPadding({0, 0, 2, 2});
        for (int i = 0; i < 2; ++i)
            NewRect("cell", row)->sceneObject()->AddComponent<LayoutElement>()->SetPreferredHeight(10);
    }
    Update();
    EXPECT_EQ(content->rect().height, 3 * 14 + 2 * 5);
    EXPECT_TRUE(SameVec(TopLeftOffset(*rows[2]), {0, 38}));

    // One leaf grows: only that root is rebuilt, and the whole column follows.
    rows[1]->GetChild(0)->sceneObject()->GetComponent<LayoutElement>()->SetPreferredHeight(30);
    Update();
    // The changed leaf lies two groups deep, but the request climbs to the topmost group, so a
    // single entry is processed.
    EXPECT_EQ(CanvasUpdateRegistry::For(world).lastLayoutElementCount(), 1);
    // The middle row grows to 30 + 4 = 34, which gives 72 in total and moves the third row to 14 +
    // 5 + 34 + 5 = 58.
    EXPECT_EQ(content->rect().height, 14 + 34 + 14 + 2 * 5);
    EXPECT_TRUE(SameVec(TopLeftOffset(*rows[2]), {0, 58}));
}

}  // namespace
}  // namespace tessary
