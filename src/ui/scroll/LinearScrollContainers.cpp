#include "ui/scroll/LinearScrollContainers.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScrollRect.h"

namespace tessary {

// ---- column

void VerticalScrollContainer::SetupAnchor() {
    mAvalibleDragDirection = EDragDirection::Vertical;
    mIsReverse = LayoutDirection == EVerticalLayoutDirection::BottomToTop;
    mScrollAnchorPosition = mIsReverse ? Vector2(0.0f, 0.0f) : Vector2(0.0f, 1.0f);
}

void VerticalScrollContainer::Layout(std::optional<Vector2> position, bool keepContent) {
    const std::size_t n = mCellDatas ? mCellDatas->size() : 0;
    float needed = 2.0f * BeginOffset.y;
    for (std::size_t i = 0; i < n; ++i) needed += std::fabs((*mCellDatas)[i]->mCellSize.y);
    if (n > 0) needed += CellSpace * static_cast<float>(n - 1);
    SizeAndPlaceContent(needed, position, keepContent);
    const float contentHeight = ContentLength();
    float y = mIsReverse ? BeginOffset.y : -BeginOffset.y;
    float windowY = BeginOffset.y;
    for (std::size_t i = 0; i < n; ++i) {
        CellData& cell = *(*mCellDatas)[i];
        const float h = cell.mCellSize.y;
        if (mIsReverse) windowY = contentHeight - y - h;
        SetCellGeometry(cell, Vector2(BeginOffset.x, y), Vector2(BeginOffset.x, windowY), static_cast<int>(i));
        if (mIsReverse) {
            y += CellSpace + h;
        } else {
            y -= CellSpace + h;
            windowY += CellSpace + h;
        }
    }
    CurrentScrollIndexValue = ComputeScrollIndex();
    updateScrollable();
}

float VerticalScrollContainer::CurrentScrollPosition() const {
    ScrollRect* scroll = scrollRect();
    const float v = scroll ? scroll->verticalNormalizedPosition() : 0.0f;
    const float d = mAvalibleScrollDistance;
    return mIsReverse ? d * v + BeginOffset.y : -BeginOffset.y - d * (1.0f - v);
}

float VerticalScrollContainer::ComputeScrollIndex() const {
    const CellDataList* cells = mCellDatas ? &*mCellDatas : nullptr;
    return IndexFromPositions(
        std::fabs(CurrentScrollPosition()), getCellTotalCount(),
        [cells](int i) { return (*cells)[i]->mRectAbsPos.y; }, [cells](int i) { return (*cells)[i]->mCellSize.y; });
}

void VerticalScrollContainer::UpdateWindowPosition() {
    ScrollRect* scroll = scrollRect();
    const float v = scroll ? scroll->verticalNormalizedPosition() : 0.0f;
    mMaskRect.y = mAvalibleScrollDistance * (1.0f - v);
}

float VerticalScrollContainer::CellCenterOffset(const CellData& cell) const {
    return mCenterPositionOffset.y + std::fabs(CurrentScrollPosition()) - std::fabs(cell.mRectPos.y) -
           cell.mCellSize.y * 0.5f;
}

void VerticalScrollContainer::UpdateMaxCorrectIndex() {
    mMaxCorrectToCellIndex = -1;
    if (!CorrectCellPostionSwitch || !mCellDatas) return;
    const float limit = ContentLength() - ContainerSize().y;
    for (std::size_t i = 0; i < mCellDatas->size(); ++i)
        if (limit >= std::fabs((*mCellDatas)[i]->mRectPos.y) - BeginOffset.y) mMaxCorrectToCellIndex = static_cast<int>(i);
}

float VerticalScrollContainer::MoveEndValue(const CellData& cell) const {
    const float l = ContentLength() - ContainerSize().y;
    return mIsReverse ? std::clamp(-(cell.mRectPos.y - BeginOffset.y), -l, 0.0f)
                      : std::clamp(-(cell.mRectPos.y + BeginOffset.y), 0.0f, l);
}

void VerticalScrollContainer::UpdateScrollDirection(Vector2 delta) {
    if (delta.y > 0.0f) mCurrentScrollDir = EScrollDir::ScrollUp;
    else if (delta.y < 0.0f) mCurrentScrollDir = EScrollDir::ScrollDown;
}

void VerticalScrollContainer::ComputeCenterOffset() {
    mCenterPositionOffset = Vector2(0.0f, ContentLength() * 0.5f - BeginOffset.y);
}

// ---- row

void HorizontalScrollContainer::SetupAnchor() {
    mAvalibleDragDirection = EDragDirection::Horizontal;
    mIsReverse = LayoutDirection == EHorizontalLayoutDirection::RightToLeft;
    mScrollAnchorPosition = mIsReverse ? Vector2(1.0f, 1.0f) : Vector2(0.0f, 1.0f);
}

void HorizontalScrollContainer::Layout(std::optional<Vector2> position, bool keepContent) {
    const std::size_t n = mCellDatas ? mCellDatas->size() : 0;
    float needed = 2.0f * BeginOffset.x;
    for (std::size_t i = 0; i < n; ++i) needed += std::fabs((*mCellDatas)[i]->mCellSize.x);
    if (n > 0) needed += CellSpace * static_cast<float>(n - 1);
    SizeAndPlaceContent(needed, position, keepContent);
    const float contentWidth = ContentLength();
    float x = mIsReverse ? -BeginOffset.x : BeginOffset.x;
    for (std::size_t i = 0; i < n; ++i) {
        CellData& cell = *(*mCellDatas)[i];
        const float w = cell.mCellSize.x;
        const float windowX = mIsReverse ? contentWidth - std::fabs(x) - w : x;
        SetCellGeometry(cell, Vector2(x, -BeginOffset.y), Vector2(windowX, BeginOffset.y), static_cast<int>(i));
        x += mIsReverse ? -(CellSpace + w) : CellSpace + w;
    }
    CurrentScrollIndexValue = ComputeScrollIndex();
    updateScrollable();
}

float HorizontalScrollContainer::CurrentScrollPosition() const {
    ScrollRect* scroll = scrollRect();
    const float h = scroll ? scroll->horizontalNormalizedPosition() : 0.0f;
    const float d = mAvalibleScrollDistance;
    return mIsReverse ? -BeginOffset.x - d * (1.0f - h) : d * h + BeginOffset.x;
}

float HorizontalScrollContainer::ComputeScrollIndex() const {
    const CellDataList* cells = mCellDatas ? &*mCellDatas : nullptr;
    return IndexFromPositions(
        std::fabs(CurrentScrollPosition()), getCellTotalCount(),
        [cells](int i) { return (*cells)[i]->mRectAbsPos.x; }, [cells](int i) { return (*cells)[i]->mCellSize.x; });
}

void HorizontalScrollContainer::UpdateWindowPosition() {
    ScrollRect* scroll = scrollRect();
    mMaskRect.x = mAvalibleScrollDistance * (scroll ? scroll->horizontalNormalizedPosition() : 0.0f);
}

float HorizontalScrollContainer::CellCenterOffset(const CellData& cell) const {
    return mCenterPositionOffset.x + std::fabs(CurrentScrollPosition()) - std::fabs(cell.mRectPos.x) -
           cell.mCellSize.x * 0.5f;
}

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

float HorizontalScrollContainer::MoveEndValue(const CellData& cell) const {
    const float l = ContentLength() - ContainerSize().x;
    return mIsReverse ? std::clamp(-cell.mRectPos.x - BeginOffset.x, 0.0f, l)
                      : std::clamp(BeginOffset.x - cell.mRectPos.x, -l, 0.0f);
}

void HorizontalScrollContainer::UpdateScrollDirection(Vector2 delta) {
    if (std::fabs(delta.x) < std::fabs(delta.y) || delta.x == 0.0f) return;
    mCurrentScrollDir = delta.x < 0.0f ? EScrollDir::ScrollLeft : EScrollDir::ScrollRight;
}

void HorizontalScrollContainer::ComputeCenterOffset() {
    mCenterPositionOffset = Vector2(ContentLength() * 0.5f - BeginOffset.x, 0.0f);
}

}  // namespace tessary
