// LoopView's snapping: the shown item nearest to the snap line is tracked and reported, and once
// the scroll view has slowed below mSnapVecThreshold (not dragging, scroll bar not held) the list
// glides that item onto the line with a critically damped smoothing.
//
//   NoTargetSet -> (nearest shown) TargetHasSet -> (target shown) SnapMoving -> SnapMoveFinish
//   A finished snap stays finished until something clears the snap state.
#include <cmath>
#include <limits>

#include "platform/math/Mathf.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/looplist/ClickEventListener.h"
#include "ui/looplist/LoopView.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {

// Overrides whatever state the snap is in, so a running or finished snap starts again for this
// item. The index is not checked here: UpdateCurSnapData clears the snap if no shown item has it.
void LoopView::SetSnapTargetItemIndex(int index) {
    mCurSnapData.mSnapTargetIndex = index;
    mCurSnapData.mSnapStatus = SnapStatus::TargetHasSet;
}

// UpdateSnapMove skips the nearest search while the container stands still. This grants one more
// search, needed when items change size or place without the container moving. A larger count
// already pending is kept.
void LoopView::ForceSnapUpdateCheck() {
    if (mLeftSnapUpdateExtraCount <= 0) mLeftSnapUpdateExtraCount = 1;
}

// Position of the line on the scroll axis. Top-to-bottom and right-to-left lists count down from
// zero: a 400 viewport with pivot 0.25 gives -(0.75 * 400) = -300, while the other arrangements
// give 100.
float LoopView::SnapLine() const {
    const float h = ViewPortSize();
    const float p = mIsVertList ? mViewPortSnapPivot.y : mViewPortSnapPivot.x;
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
        case ListItemArrangeType::RightToLeft: return -(1.0f - p) * h;
        default: return p * h;
    }
}

// Takes the edge on the side the list grows from; NextSnapEdge steps on from it. At least one item
// must be shown.
float LoopView::FirstItemSnapEdge() {
    LoopViewItem* first = Shown(0);
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom: return CornerInViewPort(first, ItemCornerEnum::LeftTop).y;
        case ListItemArrangeType::BottomToTop: return CornerInViewPort(first, ItemCornerEnum::LeftBottom).y;
        case ListItemArrangeType::LeftToRight: return CornerInViewPort(first, ItemCornerEnum::LeftTop).x;
        case ListItemArrangeType::RightToLeft: return CornerInViewPort(first, ItemCornerEnum::RightTop).x;
    }
    return 0.0f;
}

// The pivot counts from the bottom or left, hence 1 - q when the edge is the top or right one.
// Edge -100, size 80 and pivot 0.5 give -140. Padding is left out, so the pivot refers to the item
// alone.
float LoopView::SnapPointOf(float edge, LoopViewItem* item) const {
    const float q = mIsVertList ? mItemSnapPivot.y : mItemSnapPivot.x;
    const float s = item->ItemSize();
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
        case ListItemArrangeType::RightToLeft: return edge - s * (1.0f - q);
        default: return edge + s * q;
    }
}

// Padding counts here, unlike in SnapPointOf, because the next item begins after it.
float LoopView::NextSnapEdge(float edge, LoopViewItem* item) const {
    const float w = item->ItemSizeWithPadding();
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
        case ListItemArrangeType::RightToLeft: return edge - w;
        default: return edge + w;
    }
}

void LoopView::UpdateAllShownItemSnapData() {
    if (!mItemSnapEnable || mItemList.empty()) return;
    const float line = SnapLine();
    float edge = FirstItemSnapEdge();
    for (const Handle<LoopViewItem>& h : mItemList) {
        LoopViewItem* item = h.Get();
        // Signed shift that puts the item on the line: line -200 and point -140 give -60, and
        // moving the container by -60 takes the point to -200.
        item->mDistanceWithViewPortSnapCenter = line - SnapPointOf(edge, item);
        edge = NextSnapEdge(edge, item);
    }
}

void LoopView::UpdateNearestSnapItem() {
    const float line = SnapLine();
    float edge = FirstItemSnapEdge();
    float previous = std::numeric_limits<float>::max();
    int nearest = -1;
    for (std::size_t i = 0; i < mItemList.size(); ++i) {
        LoopViewItem* item = Shown(i);
        const float distance = std::abs(line - SnapPointOf(edge, item));
        // Items run in one direction, so distances shrink up to the nearest and then grow: 60, 20,
        // 100 stops at the third and keeps the second. A tie keeps the earlier item.
        if (!(distance < previous)) break;
        previous = distance;
        nearest = static_cast<int>(i);
        edge = NextSnapEdge(edge, item);
    }
    const int before = mCurSnapNearestItemIndex;
    LoopViewItem* item = nearest >= 0 ? Shown(static_cast<std::size_t>(nearest)) : nullptr;
    mCurSnapNearestItemIndex = item ? item->mItemIndex : -1;
    // Compared by item index, so a search that finds the same entry again reports nothing. The new
    // index is stored before the call, so the callback already sees it.
    if (mCurSnapNearestItemIndex != before && mOnSnapNearestChanged) mOnSnapNearestChanged.Call(this, item);
}

void LoopView::UpdateCurSnapData() {
    if (mItemList.empty()) {
        mCurSnapData.Clear();
        return;
    }
    // A moving or finished snap returns at once, so its distance is measured a single time, when
    // the move starts.
    switch (mCurSnapData.mSnapStatus) {
        case SnapStatus::SnapMoving:
        case SnapStatus::SnapMoveFinish: return;
        case SnapStatus::NoTargetSet:
            if (!GetShownItemByItemIndex(mCurSnapNearestItemIndex)) return;
            mCurSnapData.mSnapTargetIndex = mCurSnapNearestItemIndex;
            mCurSnapData.mSnapStatus = SnapStatus::TargetHasSet;
            [[fallthrough]];
        case SnapStatus::TargetHasSet: {
            LoopViewItem* target = GetShownItemByItemIndex(mCurSnapData.mSnapTargetIndex);
            if (!target) {
                mCurSnapData.Clear();
                return;
            }
            UpdateAllShownItemSnapData();
            // The glide is tracked as an offset from 0 to this distance, not as a container
            // position, which lets UpdateSnapMove apply it in steps.
            mCurSnapData.mTargetSnapVal = target->mDistanceWithViewPortSnapCenter;
            mCurSnapData.mCurSnapVal = 0.0f;
            mCurSnapData.mSnapStatus = SnapStatus::SnapMoving;
            return;
        }
    }
}

void LoopView::UpdateSnapMove(bool immediate) {
    if (!mItemSnapEnable || mItemList.empty()) return;
    RectTransform* container = ContainerTrans();
    ScrollRect* scroll = GetScrollRect();
    if (!container || !scroll || !ViewPortTrans()) return;
    const Vector3 pos = container->localPosition();
    const float axisPos = mIsVertList ? pos.y : pos.x;
    bool search = true;
    // Only the scroll axis is compared, and exactly. A still container keeps its last nearest item
    // unless extra searches are left.
    if (axisPos == (mIsVertList ? mLastSnapCheckPos.y : mLastSnapCheckPos.x)) {
        if (mLeftSnapUpdateExtraCount <= 0) {
            search = false;
        } else {
            --mLeftSnapUpdateExtraCount;
        }
    }
    mLastSnapCheckPos = pos;
    if (search) UpdateNearestSnapItem();

    const ClickEventListener* bar = scrollBarClickEventListener();
    // These exits come after the search, so the nearest item is still tracked and reported while
    // the user drags or scrolls fast.
    if (bar && bar->IsPressd()) return;
    if (mIsDraging) return;
    const float velocity = mIsVertList ? scroll->velocity().y : scroll->velocity().x;
    if (!(std::abs(velocity) < mSnapVecThreshold)) return;

    UpdateCurSnapData();
    if (mCurSnapData.mSnapStatus != SnapStatus::SnapMoving) return;
    // Leftover scroll velocity would move the container on top of the glide.
    if (velocity != 0.0f) scroll->StopMovement();
    const float old = mCurSnapData.mCurSnapVal;
    const float target = mCurSnapData.mTargetSnapVal;
    // mSmoothDumpVel carries the glide's speed from frame to frame; the infinite limit leaves that
    // speed uncapped.
    mCurSnapData.mCurSnapVal = Mathf::SmoothDamp(old, target, mSmoothDumpVel, mSmoothDumpRate, Mathf::Infinity,
                                                 static_cast<float>(Time::deltaTime()));
    float next = 0.0f;
    if (immediate || std::abs(target - mCurSnapData.mCurSnapVal) < mSnapFinishThreshold) {
        mCurSnapData.mSnapStatus = SnapStatus::SnapMoveFinish;
        // Adds all that remains, so the item lands exactly on the line: target -60 with -59.9 done
        // moves the last -0.1. With immediate set, this is the whole distance in one step.
        next = axisPos + (target - old);
        if (mOnSnapItemFinished) {
            if (LoopViewItem* item = GetShownItemByItemIndex(mCurSnapNearestItemIndex))
                mOnSnapItemFinished.Call(this, item);
        }
    } else {
        // Only this frame's progress is added to the current position: going from 0 to -6 moves
        // the container by -6.
        next = axisPos + (mCurSnapData.mCurSnapVal - old);
    }
    // Only inside the scroll range; otherwise the container stays where it is this frame.
    container = ContainerTrans();
    // Fetched again because the finish callback may have run in between and removed the container.
    if (!container) return;
    const Rect r = container->rect();
    bool inside = false;
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom: inside = next >= 0.0f && next <= r.height + ViewBottom(); break;
        case ListItemArrangeType::BottomToTop: inside = next >= ViewTop() - r.height && next <= 0.0f; break;
        case ListItemArrangeType::LeftToRight: inside = next >= ViewRight() - r.width && next <= 0.0f; break;
        case ListItemArrangeType::RightToLeft: inside = next >= 0.0f && next <= ViewLeft() + r.width; break;
    }
    if (!inside) return;
    Vector3 p = container->localPosition();
    if (mIsVertList) {
        p.y = next;
    } else {
        p.x = next;
    }
    container->SetLocalPosition(p);
}

}  // namespace tessary
