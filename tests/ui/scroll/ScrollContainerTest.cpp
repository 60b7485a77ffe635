// [ui] Scroll containers: layout along each axis and as grids, visibility of cell objects, inserting
// and removing cells, glides and alignment to a cell, and the script side.
#include <cmath>

#include "ui/scroll/ContainerCell.h"
#include "ScrollContainerFixture.h"

namespace tessary::testing {
namespace {

// Default spacing puts 10 before the first cell and 10 between cells, so cell i of a uniform
// column starts at 10 + 110 * i.
TEST(ScrollContainerTest, ColumnSizesContentAndShowsOverlappingCells) {
    ScrollContainerFixture f;
    auto* c = f.Make<VerticalScrollContainer>();
    f.Run("c:setCellDatasByCellCount(3)");
    EXPECT_FLOAT_EQ(c->getSize().y, 340.0f);  // 20 + 3 * 100 + 2 * 10 + ... = 340
    // The part of the content that does not fit: 340 - 300.
    EXPECT_FLOAT_EQ(c->availableScrollDistance(), 40.0f);
    EXPECT_TRUE(c->scrollRect()->vertical());
    EXPECT_FALSE(c->scrollRect()->horizontal());
    EXPECT_EQ(f.Int("#shown"), 3);
    const auto cell = c->getCellDataWithIndex(2);
    // Positions are drawn downwards as negative y, while CellRect measures the same 230 as a
    // positive distance from the top. Visibility compares the latter with the window, so cell 2
    // (230..330) still overlaps 0..300.
    EXPECT_EQ(cell->getPos(), Vector2(10, -230));
    EXPECT_EQ(cell->CellRect, Rect(10, 230, 300, 100));
    ASSERT_NE(cell->getCellGO(), nullptr);
    EXPECT_EQ(RectTransform::Of(cell->getCellGO()->transform())->anchoredPosition(), Vector2(10, -230));
    EXPECT_EQ(cell->getCellGO()->transform()->parent(), c->RectContentTrasform());
}

// Two cells need 20 + 2 * 100 + 10 = 230, less than the window, so the content is stretched to 300
// and no scroll distance remains.
TEST(ScrollContainerTest, ShortContentFillsContainerAndStopsScrolling) {
    ScrollContainerFixture f;
    auto* c = f.Make<VerticalScrollContainer>();
    f.Run("c:setCellDatasByCellCount(2)");
    EXPECT_FLOAT_EQ(c->getSize().y, 300.0f);
    EXPECT_FALSE(c->scrollRect()->vertical());
    // The flag has no effect on the scroll rect until updateScrollable() applies it; it then
    // enables scrolling even though the content fits.
    c->IsAllowedInsideScroll = true;
    c->updateScrollable();
    EXPECT_TRUE(c->scrollRect()->vertical());
}

TEST(ScrollContainerTest, CellsLeavingTheWindowGoBackToThePoolAndAreReused) {
    ScrollContainerFixture f;
    auto* c = f.Make<VerticalScrollContainer>();
    f.Run("c:setCellDatasByCellCount(20)");
    EXPECT_EQ(f.Int("#shown"), 3);  // 10..110, 120..220, 230..330 overlap 0..300
    // A zero duration jumps within the call, so the checks below need no frame in between. The
    // content moves by 10 * 110 = 1100, and cells 10, 11 and 12 overlap 1100..1400.
    ASSERT_TRUE(c->moveToIndex(10, 0.0f, Ease::Unset));
    EXPECT_FALSE(c->getCellDataWithIndex(0)->getCellGO());
    EXPECT_TRUE(c->getCellDataWithIndex(10)->getCellGO());
    // At least cells 0, 1 and 2, which were shown before the jump, must report being hidden.
    EXPECT_GE(f.Int("#hidden"), 3);
    EXPECT_EQ(f.Int("moved[1]"), 10);
    // Hidden objects were parked and handed out again: no more than a window's worth was made.
    EXPECT_LE(static_cast<int>(c->RectContentTrasform()->childCount()), 4);
}

TEST(ScrollContainerTest, InsertAndRemoveCheckTheirIndexes) {
    ScrollContainerFixture f;
    auto* c = f.Make<VerticalScrollContainer>();
    f.Run("c:setCellDatasByCellCount(3)");
    // An index equal to the count is valid for inserting and appends. Without a size argument the
    // cell takes its template's size, here the 50 high "Short".
    f.Run("ok_end = c:addCellDataWithIndex(c:createNormalCellData(1), 3)");
    EXPECT_EQ(f.Int("ok_end and 1 or 0"), 1);
    EXPECT_EQ(c->getCellTotalCount(), 4);
    EXPECT_FLOAT_EQ(c->getCellDataWithIndex(3)->getSize().y, 50.0f);
    EXPECT_EQ(c->getCellDataWithIndex(3)->CellIndex, 3);
    // With four cells, inserting accepts 0..4 while removing accepts 0..3, so index 4 is refused
    // further down. A refused call returns false, logs the range and leaves the count alone.
    EXPECT_FALSE(c->addCellDataWithIndex(c->createNormalCellData(0, std::nullopt), 5));
    EXPECT_TRUE(f.log->Contains("无效的索引位置:5,有效范围0-4,添加单元格失败!"));
    EXPECT_FALSE(c->addCellDataListWithIndex({c->createNormalCellData(0, std::nullopt), c->createNormalCellData(0, std::nullopt)}, -1));
    EXPECT_TRUE(f.log->Contains("无效的索引位置:-1,有效范围0-4,添加单元格列表失败!"));
    EXPECT_FALSE(c->removeCellWithIndex(4));
    EXPECT_TRUE(f.log->Contains("无效的索引位置:4,有效范围0-3,删除单元格失败!"));
    // The fixture supplies two templates, so 2 is the first index past the end; the result is null
    // instead of a cell with a missing template.
    EXPECT_EQ(c->createNormalCellData(2, std::nullopt), nullptr);
    EXPECT_TRUE(f.log->Contains("容器:Container单元格数据总数量:2,预制件索引:2超出范围!"));
    // Removing the first cell lays the others out again: the former cell 1 moves from y -120 to
    // -10 and becomes index 0.
    EXPECT_TRUE(c->removeCellWithIndex(0));
    EXPECT_EQ(c->getCellDataWithIndex(0)->getPos(), Vector2(10, -10));
    c->clearCellDatas();
    EXPECT_EQ(c->getCellTotalCount(), 0);
    // An empty container has no valid range to print, so removal reports a message of its own.
    EXPECT_FALSE(c->removeCellWithIndex(0));
    EXPECT_TRUE(f.log->Contains("当前没有有效的单元格数据,删除单元格索引:0失败!"));
}

TEST(ScrollContainerTest, ContainerWithoutTemplatesMakesNoCells) {
    ScrollContainerFixture f;
    // The setup callback runs after Make has filled in the templates and before the container
    // wakes, so clearing here leaves it with none from the start.
    auto* c = f.Make<VerticalScrollContainer>([](VerticalScrollContainer& v) { v.SourcePrefabList.clear(); });
    EXPECT_FALSE(c->createNormalCellDataListWithCount(2, std::nullopt));
    EXPECT_TRUE(f.log->Contains("容器:Container预制件总数量:0不能为0!"));
}

TEST(ScrollContainerTest, GlideEndsAtTheCellAndReportsIt) {
    ScrollContainerFixture f;
    auto* c = f.Make<VerticalScrollContainer>();
    f.Run("c:setCellDatasByCellCount(10)");
    // The target offset is the cell's start less the leading 10: 340 - 10 = 330, which leaves the
    // same margin above cell 3 as above cell 0 at rest.
    ASSERT_TRUE(c->moveToIndex(3, 0.5f, Ease::Linear));
    EXPECT_TRUE(c->isMoving());
    // Eight steps of 0.1 outlast the 0.5 glide, so the end state is checked and not a point along
    // the way.
    f.Frame(0.1, 8);
    EXPECT_FALSE(c->isMoving());
    EXPECT_FLOAT_EQ(c->RectContentTrasform()->anchoredPosition().y, 330.0f);
    EXPECT_EQ(f.Int("moved[1]"), 3);
    // -1 means that no move is under way; the target index is reset once the glide has ended.
    EXPECT_EQ(c->CurrentMoveToCellIndex, -1);
    EXPECT_NEAR(c->CurrentScrollIndexValue, 3.0f, 1e-3f);
    // The last cells cannot reach the start: the glide stops at the end of the content.
    ASSERT_TRUE(c->moveToIndex(9, 0.0f, Ease::Unset));
    // Ten cells make 20 + 1000 + 90 = 1110, so the content can move 810 at most. Cell 9 would need
    // 990 and is held at 810, yet the move still counts as successful.
    EXPECT_FLOAT_EQ(c->RectContentTrasform()->anchoredPosition().y, c->availableScrollDistance());
    EXPECT_FALSE(c->moveToIndex(10, 0.0f, Ease::Unset));
    EXPECT_FALSE(c->moveToIndex(-1, 0.0f, Ease::Unset));
}

// Alignment after a drag rounds the scroll index in the drag's direction, mirrored for reversed layouts.
TEST(ScrollContainerTest, AlignmentRoundsTowardsTheDragDirection) {
    // With the index at 1.4, rounding up gives 2 while rounding down and to the nearest both give
    // 1. The case without a direction therefore shows that nearest is used there, not up.
    struct Case {
        bool reversed;
        EScrollDir dir;
        int expected;
    } cases[] = {
        {false, EScrollDir::ScrollUp, 2},   {false, EScrollDir::ScrollDown, 1},
        {true, EScrollDir::ScrollUp, 1},    {true, EScrollDir::ScrollDown, 2},
        {false, EScrollDir::None, 1},
    };
    // A new fixture per case gives a fresh container, and its destructor kills all tweens, so the
    // glide left running by one case cannot reach the next.
    for (const Case& k : cases) {
        ScrollContainerFixture f;
        auto* c = f.Make<VerticalScrollContainer>([&](VerticalScrollContainer& v) {
            v.CorrectCellPostionSwitch = true;
            if (k.reversed) v.LayoutDirection = EVerticalLayoutDirection::BottomToTop;
        });
        f.Run("c:setCellDatasByCellCount(10)");
        EXPECT_TRUE(c->isCorrectScrolling());  // setting cells aligns to the nearest cell first
        // The first alignment must finish before the next one is requested, or the checks below
        // could pick up its target and state.
        f.Frame(0.1, 8);
        ASSERT_FALSE(c->isCorrectScrolling());
        // Set by hand with no frame before the call, so a layout or scroll update cannot replace
        // the value first.
        c->CurrentScrollIndexValue = 1.4f;
        ASSERT_TRUE(c->checkCellPostionCorrect(k.dir, true, k.dir != EScrollDir::None));
        // Read while the glide is still running, since the target falls back to -1 when it ends.
        EXPECT_EQ(c->CurrentMoveToCellIndex, k.expected) << static_cast<int>(k.dir) << " rev " << k.reversed;
        EXPECT_TRUE(c->isCorrectScrolling());
    }
}

TEST(ScrollContainerTest, RowsLayOutFromEitherEnd) {
    ScrollContainerFixture f;
    auto* ltr = f.Make<HorizontalScrollContainer>();
    // Explicit sizes replace the template's 300 x 100. The width is 20 + 100 + 200 + 10 = 330, and
    // cell 1 starts at 10 + 100 + 10 = 120.
    ltr->setCellDatasByDataList({0, 0}, std::vector<Vector2>{{100, 300}, {200, 300}}, std::nullopt);
    EXPECT_FLOAT_EQ(ltr->getSize().x, 330.0f);
    EXPECT_EQ(ltr->getCellDataWithIndex(1)->getPos(), Vector2(120, -10));
    EXPECT_TRUE(ltr->scrollRect()->horizontal());
    auto* rtl = f.Make<HorizontalScrollContainer>(
        [](HorizontalScrollContainer& h) { h.LayoutDirection = EHorizontalLayoutDirection::RightToLeft; });
    rtl->setCellDatasByDataList({0, 0, 0}, std::vector<Vector2>{{50, 300}, {200, 300}, {50, 300}}, std::nullopt);
    // Content 20 + 300 + 20 = 340 wide; each window rectangle starts where its cell is drawn.
    EXPECT_EQ(rtl->getCellDataWithIndex(0)->getPos(), Vector2(-10, -10));
    // Right to left, x counts backwards from the right edge: cell 1 begins after 10 + 50 + 10 =
    // 70. Its window rectangle is measured from the left instead: 340 - 70 - 200 = 70.
    EXPECT_EQ(rtl->getCellDataWithIndex(1)->getPos(), Vector2(-70, -10));
    // Mirroring must subtract the cell's own width as well: 340 - 10 - 50 = 280. Cell 2 starts 280
    // from the right, which gives 340 - 280 - 50 = 10.
    EXPECT_FLOAT_EQ(rtl->getCellDataWithIndex(0)->CellRect.x, 280.0f);
    EXPECT_FLOAT_EQ(rtl->getCellDataWithIndex(1)->CellRect.x, 70.0f);
    EXPECT_FLOAT_EQ(rtl->getCellDataWithIndex(2)->CellRect.x, 10.0f);
}

TEST(ScrollContainerTest, ReversedColumnWithUnequalCellsMatchesDrawnPlaces) {
    ScrollContainerFixture f;
    auto* c = f.Make<VerticalScrollContainer>(
        [](VerticalScrollContainer& v) { v.LayoutDirection = EVerticalLayoutDirection::BottomToTop; });
    c->setCellDatasByDataList({0, 0, 0}, std::vector<Vector2>{{300, 50}, {300, 200}, {300, 50}}, std::nullopt);
    ASSERT_FLOAT_EQ(c->getSize().y, 340.0f);
    // The pivot sits at the bottom left, so positions in a reversed column are positive and grow
    // upwards.
    EXPECT_EQ(c->RectContentTrasform()->pivot(), Vector2(0, 0));
    // Cell 1 is drawn from 70 to 270 above the bottom: 70 .. 270 from the top too (340 - 270).
    EXPECT_EQ(c->getCellDataWithIndex(1)->getPos(), Vector2(10, 70));
    EXPECT_FLOAT_EQ(c->getCellDataWithIndex(1)->CellRect.y, 70.0f);
    // Cell 1 has the same distance from both ends, so cells 0 and 2 are the ones that reveal a
    // missing flip: 340 - 10 - 50 = 280 and 340 - 280 - 50 = 10.
    EXPECT_FLOAT_EQ(c->getCellDataWithIndex(0)->CellRect.y, 280.0f);
    EXPECT_FLOAT_EQ(c->getCellDataWithIndex(2)->CellRect.y, 10.0f);
}

TEST(ScrollContainerTest, ZeroLengthCellsGiveAFiniteIndex) {
    ScrollContainerFixture f;
    // Without spacing or offsets, cells of zero length all share one position, so a scroll index
    // divided by cell length would be 0 / 0. The index has to come out as 0, not NaN.
    auto* c = f.Make<VerticalScrollContainer>([](VerticalScrollContainer& v) { v.CellSpace = 0; v.BeginOffset = {0, 0}; });
    c->setCellDatasByDataList({0, 0, 0}, std::vector<Vector2>{{300, 0}, {300, 0}, {300, 0}}, std::nullopt);
    EXPECT_TRUE(std::isfinite(c->CurrentScrollIndexValue));
    EXPECT_FLOAT_EQ(c->CurrentScrollIndexValue, 0.0f);
}

TEST(ScrollContainerTest, GridsPlaceCellsInRowsAndColumns) {
    ScrollContainerFixture f;
    auto* v = f.Make<VerticalGridScrollContainer>([](VerticalGridScrollContainer& g) { g.mNumCellPerRow = 3; });
    v->setCellDatasByDataList(std::vector<int>(10, 1), std::vector<Vector2>(10, Vector2(80, 80)), std::nullopt);
    // Ten cells at three per row need four rows, the last holding a single cell.
    EXPECT_EQ(v->mTotalNumRow, 4);
    EXPECT_EQ(v->mTotalNumColume, 3);
    EXPECT_FLOAT_EQ(v->getSize().y, 80 * 4 + 10 * 3 + 20.0f);
    // Cell 4 is row 1, column 1, one step of 80 + 10 from the start on both axes; cell 6 opens row
    // 2, two steps down.
    EXPECT_EQ(v->getCellDataWithIndex(4)->getPos(), Vector2(100, -100));
    EXPECT_EQ(v->getCellDataWithIndex(6)->getPos(), Vector2(10, -190));
    // Glides in a grid with alignment: the row limit bounds the target.
    auto* h = f.Make<HorizontalGridScrollContainer>([](HorizontalGridScrollContainer& g) { g.mNumCellPerRow = 5; });
    h->setCellDatasByDataList({1, 1, 1, 1, 1, 1}, std::vector<Vector2>(6, Vector2(80, 80)), std::nullopt);
    EXPECT_EQ(h->mTotalNumColume, 5);
    EXPECT_FLOAT_EQ(h->getSize().x, 80 * 5 + 10 * 4 + 20.0f);
    EXPECT_EQ(h->getCellDataWithIndex(5)->getPos(), Vector2(10, -100));
    ASSERT_TRUE(h->moveToIndex(4, 0.0f, Ease::Unset));
    // The content is 460 wide and can move 160. Column 4 would need 4 * 90 = 360, so the move
    // stops at the end; x is negative because the content shifts left.
    EXPECT_FLOAT_EQ(h->RectContentTrasform()->anchoredPosition().x, -h->availableScrollDistance());
}

TEST(ScrollContainerTest, ScriptViewsAreMadeOnceAndClearedWithTheCell) {
    ScrollContainerFixture f;
    SceneObject* go = f.world.CreateObject("Cell");
    auto* cell = go->AddComponent<ContainerCell>();
    ASSERT_TRUE(f.env->SetGlobal("cell", cell));
    f.Run(R"(
        log = {}
        Render = {
            new = function() log[#log + 1] = 'new'; return { name = 'view' } end,
            SetUI = function(view, obj) log[#log + 1] = 'SetUI:' .. view.name .. ':' .. obj.name end,
            Clear = function(view) log[#log + 1] = 'Clear:' .. view.name end,
        }
        v1 = cell:GetView(Render)
        v2 = cell:GetView(Render)
    )");
    EXPECT_EQ(f.Int("(v1 == v2 and v1.name == 'view') and 1 or 0"), 1);
    // One 'new' and one 'SetUI' from the first GetView; the second call returned the stored view
    // without adding an entry.
    EXPECT_EQ(f.Int("#log"), 2);
    // Destruction happens inside the call, so Clear has already been logged when the script below
    // compares the whole sequence.
    f.world.DestroyImmediate(go);
    f.Run("assert(table.concat(log, ',') == 'new,SetUI:view:Cell,Clear:view', table.concat(log, ','))");
}

}  // namespace
}  // namespace tessary::testing

namespace tessary::testing {
namespace {

// A vertical drag that starts on a row inside a column scrolls the column until the drag ends; a
// drag along the row stays with the row.
TEST(ScrollContainerTest, DragsAcrossARowGoToTheEnclosingColumn) {
    ScrollContainerFixture f;
    auto* column = f.Make<VerticalScrollContainer>();
    f.Run("c:setCellDatasByCellCount(20)");
    // Make points the Lua global `c` at the newest container, so the column had to receive its
    // cells before this line; the next script call fills the row.
    auto* row = f.Make<HorizontalScrollContainer>(
        [&](HorizontalScrollContainer& h) { h.EventBubbleContainerParent = column; }, {300, 100});
    f.Run("c:setCellDatasByCellCount(10)");

    PointerEventData e(nullptr);
    e.button = PointerEventData::InputButton::Left;
    e.pressPosition = e.position = Vector2(400, 300);
    e.delta = Vector2(0, 20);
    // The delta is purely vertical, across the row's axis, so the row hands the drag to its parent
    // and disables its own scroll rect until the drag ends.
    row->OnBeginDrag(e);
    EXPECT_TRUE(row->isDistaching());
    EXPECT_FALSE(row->scrollRect()->enabled());
    for (int i = 0; i < 5; ++i) {
        e.position = e.position + e.delta;
        // Events still go to the row alone; the column moves because the row passes them on.
        row->OnDrag(e);
    }
    EXPECT_EQ(column->currentScrollDir(), EScrollDir::ScrollUp);
    EXPECT_GT(column->RectContentTrasform()->anchoredPosition().y, 0.0f);
    row->OnEndDrag(e);
    EXPECT_FALSE(row->isDistaching());
    EXPECT_TRUE(row->scrollRect()->enabled());

    // The same event is reused, with its position now 100 above the press point. A horizontal
    // delta must keep the drag in the row all the same, so the direction is taken from the delta,
    // not from the distance to the press.
    e.delta = Vector2(-20, 0);
    row->OnBeginDrag(e);
    EXPECT_FALSE(row->isDistaching());
    row->OnDrag(e);
    EXPECT_EQ(row->currentScrollDir(), EScrollDir::ScrollLeft);
    row->OnEndDrag(e);
}

}  // namespace
}  // namespace tessary::testing

namespace tessary::testing {
namespace {

// The display pass looks up only the cells near the window; after every jump exactly the cells
// overlapping the window hold objects, in every layout.
TEST(ScrollContainerTest, OnlyCellsOverlappingTheWindowHoldObjectsAfterJumps) {
    // An ASSERT that fails inside this lambda leaves the lambda alone, so the remaining layouts
    // are still checked.
    const auto check = [](ScrollContainerFixture& f, BaseScrollContainer* c, const char* what) {
        // The targets jump far in both directions and touch both ends, so consecutive windows
        // mostly share no cells and objects left behind by the previous one would show.
        for (const int target : {40, 3, 25, 0, 49, 12}) {
            ASSERT_TRUE(c->moveToIndex(target, 0.0f, Ease::Unset)) << what;
            f.Frame();
            for (int i = 0; i < c->getCellTotalCount(); ++i) {
                const auto cell = c->getCellDataWithIndex(i);
                // Equality checks both faults at once: a visible cell without an object, and an
                // object still held by a cell outside the window.
                EXPECT_EQ(cell->getCellGO() != nullptr, cell->isVisible()) << what << " cell " << i << " after " << target;
            }
        }
    };
    {
        ScrollContainerFixture f;
        auto* c = f.Make<VerticalScrollContainer>();
        // Alternating 100 and 50 high cells make the step between starts uneven (110, then 60), so
        // cells near the window cannot be found by dividing by one fixed step.
        f.Run("c:setCellDatasByDataList({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,"
              " 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1})");
        check(f, c, "column");
    }
    {
        ScrollContainerFixture f;
        auto* c = f.Make<VerticalScrollContainer>(
            [](VerticalScrollContainer& v) { v.LayoutDirection = EVerticalLayoutDirection::BottomToTop; });
        f.Run("c:setCellDatasByCellCount(50)");
        check(f, c, "reversed column");
    }
    {
        ScrollContainerFixture f;
        auto* c = f.Make<HorizontalScrollContainer>(
            [](HorizontalScrollContainer& h) { h.LayoutDirection = EHorizontalLayoutDirection::RightToLeft; });
        f.Run("c:setCellDatasByCellCount(50)");
        check(f, c, "reversed row");
    }
    {
        ScrollContainerFixture f;
        // Fifty cells at 25 per row form two rows, and cells i and i + 25 share a column. The
        // visible cells are thus two separate index ranges, which a search for one continuous run
        // would miss.
        auto* c = f.Make<HorizontalGridScrollContainer>([](HorizontalGridScrollContainer& g) { g.mNumCellPerRow = 25; });
        f.Run("c:setCellDatasByCellCount(50)");
        check(f, c, "horizontal grid");
    }
}

}  // namespace
}  // namespace tessary::testing
