/*
 * Lays equal cells out in rows and turns scroll positions into indices for a vertical and a
 * horizontal grid. Layout derives the grid shape, sizes the content, places the cells and then
 * refreshes the scroll index. The row and column counts it stores are read later by the correction
 * and move limits, so those need a layout first. The vertical grid's scroll index counts cells, a
 * whole row at a time, while the horizontal grid's counts columns.
 */
#include "ui/scroll/GridScrollContainers.h"

#include <algorithm>
#include <cmath>

namespace tessary {
namespace {

struct GridShape {
    int perRow = 1, rows = 0, columns = 0;
    Vector2 cell;
};

// Rows and columns of n cells, perRow to a row (at least 1).
GridShape ShapeOf(const std::optional<CellDataList>& cells, int perRow) {
    // Rows round up and columns never exceed the cell count: 7 cells at 3 per row give 3 rows and
    // 3 columns, 2 cells give 1 row and 2 columns. Without cells both counts stay 0, but perRow is
    // still at least 1, so it can be divided by.
    GridShape g;
    g.perRow = std::max(perRow, 1);
    const int n = cells ? static_cast<int>(cells->size()) : 0;
    if (n == 0) return g;
    g.cell = (*cells)[0]->mCellSize;
    g.rows = (n + g.perRow - 1) / g.perRow;
    g.columns = std::min(n, g.perRow);
    return g;
}

// Start corner of cell e measured from the content's start corner, before any mirroring. With 3
// per row, cell 7 is in column 1 of row 2; for 100-unit cells, spacing 10 and offset 10 that is
// (120, 230).
Vector2 GridWindow(const GridShape& g, int e, Vector2 begin, float space) {
    const int c = e % g.perRow, r = e / g.perRow;
    return Vector2(begin.x + (g.cell.x + space) * static_cast<float>(c),
                   begin.y + (space + g.cell.y) * static_cast<float>(r));
}

void PlaceCell(CellData& cell, Vector2 anchor, Vector2 pos, Vector2 window, Vector2 size, int index) {
    cell.AnchorMin = cell.AnchorMax = cell.Pivot = anchor;
    cell.CellIndex = index;
    // A cell without a template gets its anchors and index but keeps its previous position and
    // window rectangle.
    if (cell.CellPrefabIndex == -1) return;
    cell.mRectPos = pos;
    // Absolute values make the starts ascend in reversed grids too, which the binary search in
    // IndexFromPositions relies on.
    cell.mRectAbsPos = Vector2(std::fabs(pos.x), std::fabs(pos.y));
    cell.CellRect = Rect(window.x, window.y, size.x, size.y);
}

}  // namespace

// ---- vertical grid

void VerticalGridScrollContainer::Awake() {
    VerticalScrollContainer::Awake();
    mTotalNumRow = mTotalNumColume = 0;
    mTemplateCellSize = Vector2();
    mMaxCorrectToCellRowIndex = -1;
}

void VerticalGridScrollContainer::Layout(std::optional<Vector2> position, bool keepContent) {
    const GridShape g = ShapeOf(mCellDatas, mNumCellPerRow);
    mTemplateCellSize = g.cell;
    mTotalNumRow = g.rows;
    mTotalNumColume = g.columns;
    // Gaps lie only between rows, and the begin offset is counted at both ends: 3 rows of 100 with
    // spacing 10 and offset 10 need 340.
    const float needed = g.rows == 0 ? 0.0f
                                     : g.cell.y * g.rows + CellSpace * (g.rows - 1) + 2.0f * BeginOffset.y;
    SizeAndPlaceContent(needed, position, keepContent);
    // Read after the content is sized, because the reversed window rectangles below are mirrored
    // within this length.
    const float contentHeight = ContentLength();
    for (int e = 0; e < getCellTotalCount(); ++e) {
        Vector2 window = GridWindow(g, e, BeginOffset, CellSpace);
        const Vector2 pos(window.x, mIsReverse ? window.y : -window.y);
        // The anchored position counts from the far end, while the window rectangle must still
        // count from the start corner. In content 340 long, a first row of height 100 at 10 moves
        // to 340 - 10 - 100 = 230.
        if (mIsReverse) window.y = contentHeight - window.y - g.cell.y;
        PlaceCell(*(*mCellDatas)[e], mScrollAnchorPosition, pos, window, g.cell, e);
    }
    // Has to follow the loop, since the index is computed from the cell positions just written.
    CurrentScrollIndexValue = ComputeScrollIndex();
    updateScrollable();
}

float VerticalGridScrollContainer::ComputeScrollIndex() const {
    const GridShape g = ShapeOf(mCellDatas, mNumCellPerRow);
    const CellDataList* cells = mCellDatas ? &*mCellDatas : nullptr;
    // The first cell of each row stands for the row, and the row index is then scaled to cells.
    // With rows starting at 10 and 120 and 3 cells per row, position 65 is row 0.5 and gives 1.5.
    // With no cells there are 0 rows, so the search returns before the null list is touched.
    return IndexFromPositions(
               std::fabs(CurrentScrollPosition()), g.rows,
               [&](int r) { return (*cells)[r * g.perRow]->mRectAbsPos.y; }, [&](int) { return g.cell.y; }) *
           static_cast<float>(g.perRow);
}

void VerticalGridScrollContainer::UpdateMaxCorrectIndex() {
    VerticalScrollContainer::UpdateMaxCorrectIndex();
    mMaxCorrectToCellRowIndex = -1;
    if (mMaxCorrectToCellIndex < 0 || mTotalNumColume == 0) return;
    // The base class finds the last cell that can be aligned; its row follows by division, so cell
    // 7 in 3 columns gives row 2.
    const int row = mMaxCorrectToCellIndex / mTotalNumColume;
    if (row < mTotalNumRow) mMaxCorrectToCellRowIndex = row;
}

int VerticalGridScrollContainer::LimitMoveIndex(int index) const {
    if (!CorrectCellPostionSwitch || mTotalNumColume == 0 || mMaxCorrectToCellRowIndex < 0) return index;
    // An index in a row beyond the limit becomes the last alignable cell, not the same column of
    // an earlier row. With 3 columns and a limit of cell 5, index 7 becomes 5 while 4 is kept.
    return index / mTotalNumColume > mMaxCorrectToCellRowIndex ? mMaxCorrectToCellIndex : index;
}

int VerticalGridScrollContainer::AlignmentTarget(int rounded, bool directional) const {
    if (!directional) return std::clamp(rounded, 0, getCellTotalCount() - 1);
    return std::clamp(rounded, 0, std::max(mTotalNumRow - 1, 0)) * std::max(mNumCellPerRow, 1);
}

void VerticalGridScrollContainer::ComputeCenterOffset() { mCenterPositionOffset = getSize() * 0.5f - BeginOffset; }

// ---- horizontal grid

void HorizontalGridScrollContainer::Awake() {
    HorizontalScrollContainer::Awake();
    mTotalNumRow = mTotalNumColume = 0;
    mTemplateCellSize = Vector2();
    mMaxCorrectToCellColumeIndex = -1;
}

void HorizontalGridScrollContainer::Layout(std::optional<Vector2> position, bool keepContent) {
    const GridShape g = ShapeOf(mCellDatas, mNumCellPerRow);
    mTemplateCellSize = g.cell;
    mTotalNumRow = g.rows;
    mTotalNumColume = g.columns;
    const float needed = g.columns == 0
                             ? 0.0f
                             : g.cell.x * g.columns + CellSpace * (g.columns - 1) + 2.0f * BeginOffset.x;
    SizeAndPlaceContent(needed, position, keepContent);
    const float contentWidth = ContentLength();
    for (int e = 0; e < getCellTotalCount(); ++e) {
        Vector2 window = GridWindow(g, e, BeginOffset, CellSpace);
        const Vector2 pos(mIsReverse ? -window.x : window.x, -window.y);
        // Mirrors the column within the content width, as the vertical grid does with rows; y is
        // unaffected.
        if (mIsReverse) window.x = contentWidth - window.x - g.cell.x;
        PlaceCell(*(*mCellDatas)[e], mScrollAnchorPosition, pos, window, g.cell, e);
    }
    CurrentScrollIndexValue = ComputeScrollIndex();
    updateScrollable();
}

float HorizontalGridScrollContainer::ComputeScrollIndex() const {
    const GridShape g = ShapeOf(mCellDatas, mNumCellPerRow);
    const CellDataList* cells = mCellDatas ? &*mCellDatas : nullptr;
    // The first row is enough to describe the columns, as it holds one cell for each of them. The
    // result stays in columns: with starts at 10 and 120, position 65 gives 0.5.
    return IndexFromPositions(
        std::fabs(CurrentScrollPosition()), g.columns,
        [&](int c) { return (*cells)[c]->mRectAbsPos.x; }, [&](int) { return g.cell.x; });
}

void HorizontalGridScrollContainer::UpdateMaxCorrectIndex() {
    mMaxCorrectToCellIndex = -1;
    mMaxCorrectToCellColumeIndex = -1;
    if (!CorrectCellPostionSwitch || !mCellDatas) return;
    const float limit = ContentLength() - ContainerSize().x;
    for (int i = 0; i < getCellTotalCount(); ++i)
        if (limit >= std::fabs((*mCellDatas)[i]->mRectPos.x) - BeginOffset.x) mMaxCorrectToCellIndex = i;
    if (mMaxCorrectToCellIndex >= 0 && mMaxCorrectToCellIndex < mTotalNumColume)
        mMaxCorrectToCellColumeIndex = mMaxCorrectToCellIndex;
}

int HorizontalGridScrollContainer::LimitMoveIndex(int index) const {
    if (!CorrectCellPostionSwitch || mTotalNumColume == 0 || mMaxCorrectToCellColumeIndex < 0) return index;
    // Keeps the row and limits only the column: in a single row of 5 with column 2 as the limit,
    // index 4 becomes 2.
    return mTotalNumColume * (index / mTotalNumColume) + std::min(mMaxCorrectToCellColumeIndex, index % mTotalNumColume);
}

int HorizontalGridScrollContainer::AlignmentTarget(int rounded, bool directional) const {
    if (!directional) return std::clamp(rounded, 0, getCellTotalCount() - 1);
    // The directional target is a column number, which is also the index of that column's cell in
    // the first row.
    return std::clamp(rounded, 0, std::max(mTotalNumColume - 1, 0));
}

void HorizontalGridScrollContainer::ComputeCenterOffset() { mCenterPositionOffset = getSize() * 0.5f - BeginOffset; }

}  // namespace tessary
