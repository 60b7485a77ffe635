/*
 * Lays cells out in a single line along one axis and converts between scroll state, cell positions
 * and indexes. The shared arithmetic sits in the BaseScrollContainer Line functions, which take
 * the axis as a parameter; the column and row classes forward to them with their own axis.
 * SetupAnchor has to run before the rest, since it sets the reverse flag that decides every sign.
 * Cell positions are signed distances from the start end, whereas window rectangles are measured
 * from the top or left in both directions.
 */
#include "ui/scroll/LinearScrollContainers.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScrollRect.h"

namespace tessary {

namespace {

// These index into Vector2, which is why 1 - axis gives the cross axis.
constexpr int kX = 0;
constexpr int kY = 1;

// +1 where positions grow along the axis from its start (rightwards), -1 where they fall (downwards).
float StartSign(int axis) { return axis == kX ? 1.0f : -1.0f; }

}  // namespace

// ---- one line of cells along an axis

void BaseScrollContainer::LayoutLine(int axis, std::optional<Vector2> position, bool keepContent) {
    // The content needs BeginOffset at both ends plus the cells and the gaps between them. With an
    // offset of 10, cells of 100 and 50 and a space of 5 that is 20 + 150 + 5 = 175, and the cells
    // start at 10 and 115.
    const int cross = 1 - axis;
    const bool reverse = IsReversed();
    const std::size_t n = mCellDatas ? mCellDatas->size() : 0;
    float needed = 2.0f * BeginOffset[axis];
    for (std::size_t i = 0; i < n; ++i) needed += std::fabs((*mCellDatas)[i]->mCellSize[axis]);
    if (n > 0) needed += CellSpace * static_cast<float>(n - 1);
    SizeAndPlaceContent(needed, position, keepContent);
    // Read back after SizeAndPlaceContent, because the reversed window positions below depend on
    // the length actually in effect.
    const float contentLength = getSize()[axis];
    const float sign = reverse ? -StartSign(axis) : StartSign(axis);
    float along = BeginOffset[axis];  // the cell's start, from the start end
    for (std::size_t i = 0; i < n; ++i) {
        CellData& cell = *(*mCellDatas)[i];
        const float length = cell.mCellSize[axis];
        Vector2 pos, window;
        pos[axis] = sign * along;
        pos[cross] = StartSign(cross) * BeginOffset[cross];
        // A reversed line is positioned from its far end but its window still counts from the top
        // or left. In a content of 300, a cell of length 100 starting 10 from the bottom gets the
        // window start 300 - 10 - 100 = 190.
        window[axis] = reverse ? contentLength - along - length : along;
        window[cross] = BeginOffset[cross];
        SetCellGeometry(cell, pos, window, static_cast<int>(i));
        along += CellSpace + length;
    }
    // The index is looked up from the cells' stored positions, so it is taken once all of them
    // have passed through SetCellGeometry.
    CurrentScrollIndexValue = ComputeScrollIndex();
    updateScrollable();
}

// Gives the scrolled distance in the same signed form as the cell positions, BeginOffset included.
// For a top-to-bottom column with offset 10, scrollable distance 200 and normalized position 0.75,
// the share is 0.25 and the result -(10 + 50) = -60.
float BaseScrollContainer::LineScrollPosition(int axis) const {
    const bool reverse = IsReversed();
    ScrollRect* scroll = scrollRect();
    const float normalized =
        scroll ? (axis == kY ? scroll->verticalNormalizedPosition() : scroll->horizontalNormalizedPosition()) : 0.0f;
    // The share scrolled from the start end (a vertical view's normalized position is 1 at its top).
    const float share = (axis == kY) != reverse ? 1.0f - normalized : normalized;
    const float sign = reverse ? -StartSign(axis) : StartSign(axis);
    return sign * (BeginOffset[axis] + mAvalibleScrollDistance * share);
}

float BaseScrollContainer::LineScrollIndex(int axis) const {
    const CellDataList* cells = mCellDatas ? &*mCellDatas : nullptr;
    return IndexFromPositions(
        std::fabs(CurrentScrollPosition()), getCellTotalCount(),
        [cells, axis](int i) { return (*cells)[i]->mRectAbsPos[axis]; },
        [cells, axis](int i) { return (*cells)[i]->mCellSize[axis]; });
}

// Signed distance from the cell's centre to the reference point, positive when the centre lies
// nearer the start. The scroll position already contains BeginOffset, which LineCenterOffset
// subtracts so that it is not counted twice.
float BaseScrollContainer::LineCellCenterOffset(const CellData& cell, int axis) const {
    return mCenterPositionOffset[axis] + std::fabs(CurrentScrollPosition()) - std::fabs(cell.mRectPos[axis]) -
           cell.mCellSize[axis] * 0.5f;
}

// Content offset that brings the cell's start to the start of the view, limited to the scrollable
// length l. Content moves against the direction in which cells advance, so a top-to-bottom column
// yields 0 to l and a left-to-right row -l to 0. With l = 300 and offset 10, a column cell at -110
// gives 100 and one at -410 is held at 300. The content must be at least as long as the container,
// as std::clamp needs ordered bounds.
float BaseScrollContainer::LineMoveEndValue(const CellData& cell, int axis) const {
    const float l = getSize()[axis] - ContainerSize()[axis];
    const float sign = IsReversed() ? -StartSign(axis) : StartSign(axis);
    const float along = sign * cell.mRectPos[axis] - BeginOffset[axis];  // past the first cell's start
    return sign < 0.0f ? std::clamp(along, 0.0f, l) : std::clamp(-along, -l, 0.0f);
}

void BaseScrollContainer::LineCenterOffset(int axis) {
    mCenterPositionOffset = Vector2();
    mCenterPositionOffset[axis] = getSize()[axis] * 0.5f - BeginOffset[axis];
}

// ---- column

void VerticalScrollContainer::SetupAnchor() {
    mAvalibleDragDirection = EDragDirection::Vertical;
    mIsReverse = LayoutDirection == EVerticalLayoutDirection::BottomToTop;
    mScrollAnchorPosition = mIsReverse ? Vector2(0.0f, 0.0f) : Vector2(0.0f, 1.0f);
}

void VerticalScrollContainer::Layout(std::optional<Vector2> position, bool keepContent) {
    LayoutLine(kY, position, keepContent);
}

float VerticalScrollContainer::CurrentScrollPosition() const { return LineScrollPosition(kY); }

float VerticalScrollContainer::ComputeScrollIndex() const { return LineScrollIndex(kY); }

void VerticalScrollContainer::UpdateWindowPosition() {
    ScrollRect* scroll = scrollRect();
    const float v = scroll ? scroll->verticalNormalizedPosition() : 0.0f;
    // Measured from the top whatever the layout direction, matching the window rectangles that
    // LayoutLine stores.
    mMaskRect.y = mAvalibleScrollDistance * (1.0f - v);
}

float VerticalScrollContainer::CellCenterOffset(const CellData& cell) const { return LineCellCenterOffset(cell, kY); }

// Keeps the last cell whose start can still reach the start of the view. With a limit of 300 and
// starts at 0, 100, 200, 300 and 400 this is index 3; -1 means correction is off or there are no
// cells.
void VerticalScrollContainer::UpdateMaxCorrectIndex() {
    mMaxCorrectToCellIndex = -1;
    if (!CorrectCellPostionSwitch || !mCellDatas) return;
    const float limit = ContentLength() - ContainerSize().y;
    for (std::size_t i = 0; i < mCellDatas->size(); ++i)
        if (limit >= std::fabs((*mCellDatas)[i]->mRectPos.y) - BeginOffset.y) mMaxCorrectToCellIndex = static_cast<int>(i);
}

float VerticalScrollContainer::MoveEndValue(const CellData& cell) const { return LineMoveEndValue(cell, kY); }

void VerticalScrollContainer::UpdateScrollDirection(Vector2 delta) {
    // A zero delta keeps the previous direction.
    if (delta.y > 0.0f) mCurrentScrollDir = EScrollDir::ScrollUp;
    else if (delta.y < 0.0f) mCurrentScrollDir = EScrollDir::ScrollDown;
}

void VerticalScrollContainer::ComputeCenterOffset() { LineCenterOffset(kY); }

// ---- row

void HorizontalScrollContainer::SetupAnchor() {
    mAvalibleDragDirection = EDragDirection::Horizontal;
    mIsReverse = LayoutDirection == EHorizontalLayoutDirection::RightToLeft;
    // A reversed row hangs from the top right corner, so its cells take negative x positions.
    mScrollAnchorPosition = mIsReverse ? Vector2(1.0f, 1.0f) : Vector2(0.0f, 1.0f);
}

void HorizontalScrollContainer::Layout(std::optional<Vector2> position, bool keepContent) {
    LayoutLine(kX, position, keepContent);
}

float HorizontalScrollContainer::CurrentScrollPosition() const { return LineScrollPosition(kX); }

float HorizontalScrollContainer::ComputeScrollIndex() const { return LineScrollIndex(kX); }

void HorizontalScrollContainer::UpdateWindowPosition() {
    ScrollRect* scroll = scrollRect();
    mMaskRect.x = mAvalibleScrollDistance * (scroll ? scroll->horizontalNormalizedPosition() : 0.0f);
}

float HorizontalScrollContainer::CellCenterOffset(const CellData& cell) const { return LineCellCenterOffset(cell, kX); }

void HorizontalScrollContainer::UpdateMaxCorrectIndex() {
    if (!CorrectCellPostionSwitch || !mCellDatas) {
        mMaxCorrectToCellIndex = -1;
        return;
    }
    const float limit = ContentLength() - ContainerSize().x;
    for (std::size_t i = 0; i < mCellDatas->size(); ++i)
        if (limit <= std::fabs((*mCellDatas)[i]->mRectPos.x) - BeginOffset.x) {
            mMaxCorrectToCellIndex = static_cast<int>(i);
            return;
        }
}

float HorizontalScrollContainer::MoveEndValue(const CellData& cell) const { return LineMoveEndValue(cell, kX); }

void HorizontalScrollContainer::UpdateScrollDirection(Vector2 delta) {
    // A mostly vertical drag does not change the row's direction; a drag with equal parts counts
    // as horizontal.
    if (std::fabs(delta.x) < std::fabs(delta.y) || delta.x == 0.0f) return;
    mCurrentScrollDir = delta.x < 0.0f ? EScrollDir::ScrollLeft : EScrollDir::ScrollRight;
}

void HorizontalScrollContainer::ComputeCenterOffset() { LineCenterOffset(kX); }

}  // namespace tessary
