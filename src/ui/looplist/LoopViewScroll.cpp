// LoopView's create/recycle loop, layout, content size, jumps and the fill task.
#include <algorithm>
#include <string>

#include "boot/CoroutineMono.h"
#include "platform/log/Log.h"
#include "platform/tasks/Waits.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasUpdate.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/looplist/LoopView.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {
namespace {

// The create/recycle loop's cap: at most kMaxLoopSteps - 1 steps per call.
constexpr int kMaxLoopSteps = 9999;

// Lists that grow towards negative coordinates (top-down and right-to-left).
bool GrowsNegative(ListItemArrangeType a) {
    return a == ListItemArrangeType::TopToBottom || a == ListItemArrangeType::RightToLeft;
}

// A view's edges in viewport coordinates: top and left from its LeftTop corner, bottom from
// LeftBottom, right from RightTop.
struct Edges {
    float top, bottom, left, right;
};

}  // namespace

// The cross axis always comes from the view's own mStartPosOffset. With offset 10 and main -120 a
// vertical list places the view at (10, -120, z), a horizontal one at (-120, 10, z).
void LoopView::PlaceMain(LoopViewItem* item, float main, float z) {
    item->transform()->SetLocalPosition(mIsVertList ? Vector3(item->mStartPosOffset, main, z)
                                                    : Vector3(main, item->mStartPosOffset, z));
}

// Reads back the coordinate that PlaceMain writes, so the two must keep choosing the same axis.
float LoopView::MainOf(LoopViewItem* item) const {
    const Vector3& p = item->transform()->localPosition();
    return mIsVertList ? p.y : p.x;
}

void LoopView::RemoveShown(std::size_t at) {
    // Resolved before the erase, which destroys the handle at this position. The caller must pass
    // a valid position.
    LoopViewItem* item = mItemList[at].TryGet();
    mItemList.erase(mItemList.begin() + static_cast<std::ptrdiff_t>(at));
    RecycleItemTmp(item);
    // Without a scroll bar the content is as long as the shown views, so losing one changes its
    // length and perhaps its start. With one, the length does not depend on which views are shown.
    if (!mSupportScrollBar) {
        UpdateContentSize();
        CheckIfNeedUpdataItemPos();
    }
}

void LoopView::LogLoopOverrun(int count) const {
    Log::Error((mIsVertList ? "UpdateListView Vertical while loop " : "UpdateListView  Horizontal while loop ") +
               std::to_string(count) + " times! something is wrong!");
}

// ---- one step

bool LoopView::UpdateForVertList(float r0, float r1, float n0, float n1) {
    // Both axes share one implementation; UpdateOneStep tells them apart by the arrangement.
    return UpdateOneStep(r0, r1, n0, n1);
}

bool LoopView::UpdateForHorizontalList(float r0, float r1, float n0, float n1) {
    return UpdateOneStep(r0, r1, n0, n1);
}

// Makes at most one change and returns true if the caller should call again. The order is recycle
// at the start, recycle at the end, add at the end, add at the start; edges are measured anew in
// each call because any change may move the views and the container.
bool LoopView::UpdateOneStep(float r0, float r1, float n0, float n1) {
    if (mItemTotalCount == 0) {
        if (!mItemList.empty()) RecycleAllItem();
        return false;
    }
    RectTransform* container = ContainerTrans();
    const ListItemArrangeType a = mArrangeType;
    if (mItemList.empty()) {
        // p is how far the list is scrolled from its start, with the sign turned so that it counts
        // upwards. Pulled past the start it is held at 0: top-to-bottom with container y 250 gives
        // 250, and with y -30 gives 0.
        const Vector3& c = container->localPosition();
        float p = 0.0f;
        switch (a) {
            case ListItemArrangeType::TopToBottom: p = std::max(0.0f, c.y); break;
            case ListItemArrangeType::BottomToTop: p = std::max(0.0f, -c.y); break;
            case ListItemArrangeType::LeftToRight: p = std::max(0.0f, -c.x); break;
            case ListItemArrangeType::RightToLeft: p = std::max(0.0f, c.x); break;
        }
        int index = 0;
        float itemPos = p;
        // Swaps p for the entry lying there and that entry's own start. With entries of 100 each,
        // p = 250 gives index 2 and itemPos 200. Without a scroll bar entry 0 is used and placed
        // at p itself.
        if (mSupportScrollBar) GetPlusItemIndexAndPosAtGivenPos(p, index, itemPos);
        LoopViewItem* item = GetNewItemByIndex(index);
        // The list stays empty, so the next pass asks for this entry again.
        if (!item) return false;
        // Recorded before UpdateContentSize, which in scroll-bar mode reads the table's total.
        RecordSize(item);
        mItemList.emplace_back(item);
        PlaceMain(item, GrowsNegative(a) ? -itemPos : itemPos);
        UpdateContentSize();
        return true;
    }

    // Goes through world space into the viewport's space, so that the container's scroll offset is
    // included and the results can be compared directly with ViewTop and its siblings.
    const auto edges = [this](LoopViewItem* item) {
        item->CachedRectTransform()->GetWorldCorners(mItemWorldCorners);
        const RectTransform* vp = mViewPortRectTransform.Get();
        const Vector3 leftTop = vp->InverseTransformPoint(mItemWorldCorners[1]);
        const Vector3 leftBottom = vp->InverseTransformPoint(mItemWorldCorners[0]);
        const Vector3 rightTop = vp->InverseTransformPoint(mItemWorldCorners[2]);
        return Edges{leftTop.y, leftBottom.y, leftTop.x, rightTop.x};
    };
    // How far the first view lies beyond the start side (recycle when > recycle0), how far the
    // last lies beyond the end side (> recycle1), how much room is left after the last (< new1)
    // and before the first (< new0).
    LoopViewItem* first = Shown(0);
    // Worked case, top-to-bottom with the view's top at 0: a first view from 350 down to 310 has
    // recycleFirst 310 and goes at a limit of 300. One whose top is at 150 has roomBefore 150, so
    // a create distance of 200 fetches the entry before it.
    const Edges f = edges(first);
    float recycleFirst = 0.0f;
    float roomBefore = 0.0f;
    switch (a) {
        case ListItemArrangeType::TopToBottom:
            recycleFirst = f.bottom - ViewTop();
            roomBefore = f.top - ViewTop();
            break;
        case ListItemArrangeType::BottomToTop:
            recycleFirst = ViewBottom() - f.top;
            roomBefore = ViewBottom() - f.bottom;
            break;
        case ListItemArrangeType::LeftToRight:
            recycleFirst = ViewLeft() - f.right;
            roomBefore = ViewLeft() - f.left;
            break;
        case ListItemArrangeType::RightToLeft:
            recycleFirst = f.left - ViewRight();
            roomBefore = f.right - ViewRight();
            break;
    }
    // Nothing is recycled while the user drags. A view stamped in this pass is kept as well;
    // otherwise one pass could recycle and fetch the same entry in turns until the step cap.
    if (!mIsDraging && first->mItemCreatedCheckFrameCount != mListUpdateCheckFrameCount && recycleFirst > r0) {
        RemoveShown(0);
        return true;
    }
    LoopViewItem* last = Shown(mItemList.size() - 1);
    // Worked case, top-to-bottom with the view's bottom at -500: a last view from -820 to -940 has
    // recycleLast 320 and goes at a limit of 300. One ending at -640 has roomAfter 140, so a
    // create distance of 200 fetches the next entry.
    const Edges l = edges(last);
    float recycleLast = 0.0f;
    float roomAfter = 0.0f;
    switch (a) {
        case ListItemArrangeType::TopToBottom:
            recycleLast = ViewBottom() - l.top;
            roomAfter = ViewBottom() - l.bottom;
            break;
        case ListItemArrangeType::BottomToTop:
            recycleLast = l.bottom - ViewTop();
            roomAfter = l.top - ViewTop();
            break;
        case ListItemArrangeType::LeftToRight:
            recycleLast = l.left - ViewRight();
            roomAfter = l.right - ViewRight();
            break;
        case ListItemArrangeType::RightToLeft:
            recycleLast = ViewLeft() - l.right;
            roomAfter = ViewLeft() - l.left;
            break;
    }
    if (!mIsDraging && last->mItemCreatedCheckFrameCount != mListUpdateCheckFrameCount && recycleLast > r1) {
        RemoveShown(mItemList.size() - 1);
        return true;
    }
    // If the end side has nothing to add, control falls through to the start side instead of
    // ending the pass.
    if (roomAfter < n1 && AddAfterLast(last)) return true;
    if (roomBefore < n0) return AddBeforeFirst(first);
    return false;
}

// Fetches the entry after the last view and places it one step further. Returns false when there
// is none, or when the ready range says that asking again is pointless.
bool LoopView::AddAfterLast(LoopViewItem* last) {
    const int lastIndex = last->mItemIndex;
    // The window can lie beyond the ready range, for instance after a jump. The range then grows
    // to include it and asking is allowed again.
    if (lastIndex > mCurReadyMaxItemIndex) {
        mCurReadyMaxItemIndex = lastIndex;
        mNeedCheckNextMaxItem = true;
    }
    const int k = lastIndex + 1;
    // With last view 9, maximum 9 and the flag cleared by an earlier null, k = 10 is not asked
    // for. With last view 5, k = 6 is inside the range and is fetched whatever the flag says.
    if (k > mCurReadyMaxItemIndex && !mNeedCheckNextMaxItem) return false;
    LoopViewItem* item = GetNewItemByIndex(k);
    if (!item) {
        mNeedCheckNextMaxItem = false;
        // Makes the last shown view count as the final entry, so the layout check on the next line
        // requires the content to end exactly at it.
        if (mArrangeType != ListItemArrangeType::BottomToTop) mCurReadyMaxItemIndex = lastIndex;
        CheckIfNeedUpdataItemPos();
        return false;
    }
    RecordSize(item);
    // The gap follows the previous view, so its size and padding make the step. Top-to-bottom at
    // -200 with size 40 and padding 10, the new view starts at -250.
    const float step = last->ItemSizeWithPadding();
    const float main = GrowsNegative(mArrangeType) ? MainOf(last) - step : MainOf(last) + step;
    mItemList.emplace_back(item);
    PlaceMain(item, main);
    UpdateContentSize();
    CheckIfNeedUpdataItemPos();
    // Raised after the layout check, which therefore did not yet treat a view beyond the old
    // maximum as the final one.
    if (k > mCurReadyMaxItemIndex) mCurReadyMaxItemIndex = k;
    return true;
}

// The mirror of AddAfterLast for the start side, with its own flag and minimum.
bool LoopView::AddBeforeFirst(LoopViewItem* first) {
    const int firstIndex = first->mItemIndex;
    if (firstIndex < mCurReadyMinItemIndex) {
        mCurReadyMinItemIndex = firstIndex;
        mNeedCheckNextMinItem = true;
    }
    // This is -1 when the first view shows entry 0, so GetNewItemByIndex must answer a negative
    // index with null.
    const int k = firstIndex - 1;
    if (k < mCurReadyMinItemIndex && !mNeedCheckNextMinItem) return false;
    LoopViewItem* item = GetNewItemByIndex(k);
    if (!item) {
        mNeedCheckNextMinItem = false;
        if (mArrangeType != ListItemArrangeType::BottomToTop) mCurReadyMinItemIndex = firstIndex;
        return false;
    }
    RecordSize(item);
    // Here the new view's own size and padding count, because its start lies its full length
    // before the first view. Top-to-bottom with the first at -200, size 40 and padding 10, it goes
    // to -150.
    const float step = item->ItemSizeWithPadding();
    const float main = GrowsNegative(mArrangeType) ? MainOf(first) + step : MainOf(first) - step;
    mItemList.insert(mItemList.begin(), Handle<LoopViewItem>(item));
    PlaceMain(item, main);
    UpdateContentSize();
    // Without a scroll bar the new first view may now start at, say, +50. The check sees that and
    // has the layout bring it back to 0 and move the container by the same 50, so nothing jumps on
    // screen.
    CheckIfNeedUpdataItemPos();
    if (k < mCurReadyMinItemIndex) mCurReadyMinItemIndex = k;
    return true;
}

// ---- sizes and layout

float LoopView::GetContentPanelSize() {
    // The table's total includes the gap after the last entry, which is not part of the content:
    // 500 with a last padding of 10 gives 490. The clamp covers a padding larger than the total.
    if (mSupportScrollBar && mItemPosMgr) {
        const float total = mItemPosMgr->mTotalSize > 0.0f ? mItemPosMgr->mTotalSize - mLastItemPadding : 0.0f;
        return std::max(0.0f, total);
    }
    const std::size_t n = mItemList.size();
    if (n == 0) return 0.0f;
    if (n == 1) return Shown(0)->ItemSize();
    float size = 0.0f;
    // The last view is added without padding, so three views of 40 with a gap of 10 give 140.
    for (std::size_t i = 0; i + 1 < n; ++i) size += Shown(i)->ItemSizeWithPadding();
    return size + Shown(n - 1)->ItemSize();
}

void LoopView::UpdateContentSize() {
    RectTransform* container = ContainerTrans();
    if (!container) return;
    const float size = GetContentPanelSize();
    // The size is set only when it differs, because this runs after each added view and a resize
    // may trigger further layout work.
    const Rect r = container->rect();
    if (mIsVertList) {
        if (r.height != size) container->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size);
    } else if (r.width != size) {
        container->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size);
    }
}

// Lays the views out again if the first starts on the wrong side of 0, if the last ends beyond the
// content, or if a view at a limit of the ready range does not sit exactly on the matching end of
// the content.
void LoopView::CheckIfNeedUpdataItemPos() {
    if (mItemList.empty()) return;
    const float c = GetContentPanelSize();
    LoopViewItem* first = Shown(0);
    LoopViewItem* last = Shown(mItemList.size() - 1);
    const bool firstIsMin = first->mItemIndex == mCurReadyMinItemIndex;
    const bool lastIsMax = last->mItemIndex == mCurReadyMaxItemIndex;
    bool relayout = false;
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom: {
            const float top = first->TopY();
            // Negated to give a distance from the start that can be compared with the content
            // size: a bottom at -500 against a content of 490 forces a new layout.
            const float end = -last->BottomY();
            relayout = top > 0.0f || (firstIsMin && top != 0.0f) || c < end || (lastIsMax && c != end);
            break;
        }
        case ListItemArrangeType::BottomToTop: {
            const float bottom = first->BottomY();
            const float end = last->TopY();
            relayout = bottom < 0.0f || (firstIsMin && bottom != 0.0f) || c < end || (lastIsMax && end != c);
            break;
        }
        case ListItemArrangeType::LeftToRight: {
            const float left = first->LeftX();
            const float end = last->RightX();
            relayout = left < 0.0f || (firstIsMin && left != 0.0f) || c < end || (lastIsMax && end != c);
            break;
        }
        case ListItemArrangeType::RightToLeft: {
            const float right = first->RightX();
            const float end = -last->LeftX();
            relayout = right > 0.0f || (firstIsMin && right != 0.0f) || c < end || (lastIsMax && c != end);
            break;
        }
    }
    if (relayout) UpdateAllShownItemsPos();
}

// Puts the views in one chain from the proper start, then moves the container the opposite way so
// that the first view keeps its place on screen. The container must exist.
void LoopView::UpdateAllShownItemsPos() {
    if (mItemList.empty()) return;
    RectTransform* container = ContainerTrans();
    // A frame without time (a pause, a second call in one frame) keeps the last velocity.
    const float dt = static_cast<float>(Time::deltaTime());
    const Vector3 cp = container->localPosition();
    if (dt > 0.0f) {
        // The container's speed since the end of the last Update: from y 100 to 110 in 0.02
        // seconds is 500 units a second.
        mAdjustedVec = Vector2((cp.x - mLastFrameContainerPos.x) / dt, (cp.y - mLastFrameContainerPos.y) / dt);
    }
    LoopViewItem* first = Shown(0);
    const bool negative = GrowsNegative(mArrangeType);
    float start = 0.0f;
    if (mSupportScrollBar && mItemPosMgr) {
        start = mItemPosMgr->GetItemPos(first->mItemIndex);
        if (negative) start = -start;
    }
    // Must be read before the loop below overwrites the first view's position; the shift is
    // measured from it.
    const float f = MainOf(first);
    float cur = start;
    for (const Handle<LoopViewItem>& h : mItemList) {
        LoopViewItem* item = h.Get();
        PlaceMain(item, cur);
        const float step = item->ItemSizeWithPadding();
        cur = negative ? cur - step : cur + step;
    }
    // If a top-to-bottom first view stood at 50 and belongs at 0, shift is -50 and the container's
    // y rises by 50. The view's sum of both stays the same.
    const float shift = start - f;
    if (shift != 0.0f) {
        Vector3 p = container->localPosition();
        if (mIsVertList) {
            p.y -= shift;
        } else {
            p.x -= shift;
        }
        container->SetLocalPosition(p);
    }
    // The scroll view measures a drag from where the container stood when it began. Having moved
    // the container, the code begins the drag again from the stored pointer event and restores the
    // speed; mNeedAdjustVec has the next Update apply it once more.
    if (mIsDraging) {
        ScrollRect* scroll = GetScrollRect();
        if (scroll && mPointerEventData) {
            scroll->OnBeginDrag(*mPointerEventData);
            scroll->Rebuild(CanvasUpdate::PostLayout);
            scroll->SetVelocity(mAdjustedVec);
            mNeedAdjustVec = true;
        }
    }
}

// Closes gaps left after a fill. If the shown content fits the viewport or leaves a gap at the
// start, it is aligned to the start; otherwise a gap at the end is closed by shifting everything
// towards that end.
void LoopView::AdjustPanelPos() {
    if (mItemList.empty()) return;
    UpdateAllShownItemsPos();
    RectTransform* container = ContainerTrans();
    const bool fits = ViewPortSize() >= GetContentPanelSize();
    LoopViewItem* first = Shown(0);
    LoopViewItem* last = Shown(mItemList.size() - 1);
    const auto corner = [this](LoopViewItem* item, ItemCornerEnum c) { return CornerInViewPort(item, c); };
    // Zeroes both the container and the first view, which brings that view to the start edge. With
    // a position table the layout then moves both back by equal amounts: an entry belonging at
    // -300 goes there and the container to y 300.
    const auto reset = [&] {
        Vector3 p = container->localPosition();
        if (mIsVertList) {
            p.y = 0.0f;
            first->transform()->SetLocalPosition(Vector3(first->mStartPosOffset, 0.0f, 0.0f));
        } else {
            p.x = 0.0f;
            first->transform()->SetLocalPosition(Vector3(0.0f, first->mStartPosOffset, 0.0f));
        }
        container->SetLocalPosition(p);
        UpdateAllShownItemsPos();
    };
    // Moves the first view along the main axis; the layout then moves the container instead.
    const auto moveFirst = [&](float by) {
        // Displacing by -30 a view that belongs at -200 makes the layout compute a shift of 30 and
        // lower the container by 30, while the view itself returns to -200.
        PlaceMain(first, MainOf(first) + by);
        UpdateAllShownItemsPos();
    };
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom: {
            if (fits || corner(first, ItemCornerEnum::LeftTop).y < ViewTop()) return reset();
            // With the view's bottom at -500 and the last view ending at -470, d is 30 and
            // everything drops by 30. A value of 0 or less means there is no gap.
            const float d = corner(last, ItemCornerEnum::LeftBottom).y - ViewBottom();
            if (d > 0.0f) moveFirst(-d);
            return;
        }
        case ListItemArrangeType::BottomToTop: {
            if (fits || corner(first, ItemCornerEnum::LeftBottom).y > ViewBottom()) return reset();
            // Mirrored: the gap is at the top, so the views move up by d.
            const float d = ViewTop() - corner(last, ItemCornerEnum::LeftTop).y;
            if (d > 0.0f) moveFirst(d);
            return;
        }
        case ListItemArrangeType::LeftToRight: {
            if (fits || corner(first, ItemCornerEnum::LeftTop).x > ViewLeft()) return reset();
            const float d = ViewRight() - corner(last, ItemCornerEnum::RightTop).x;
            if (d > 0.0f) moveFirst(d);
            return;
        }
        case ListItemArrangeType::RightToLeft: {
            if (fits || corner(first, ItemCornerEnum::RightTop).x < ViewRight()) return reset();
            // The end is on the left here, so a gap is closed by moving in the negative direction.
            const float d = corner(last, ItemCornerEnum::LeftTop).x - ViewLeft();
            if (d > 0.0f) moveFirst(-d);
            return;
        }
    }
}

// ---- the loop, jumps and the fill task

void LoopView::UpdateListView(float r0, float r1, float n0, float n1) {
    if (!ContainerTrans() || !ViewPortTrans()) return;
    // A new number for this pass, raised before the first step, so that stamps from earlier passes
    // no longer protect their views.
    ++mListUpdateCheckFrameCount;
    for (int count = 1;; ++count) {
        if (count >= kMaxLoopSteps) {
            LogLoopOverrun(count);
            return;
        }
        if (!UpdateStep(r0, r1, n0, n1)) return;
    }
}

// Does nothing until a fill has set mListViewInited. Snapping comes before UpdateListView because
// it can move the container, and the window must be chosen for the final position.
void LoopView::Update() {
    if (!mListViewInited || !ContainerTrans() || !ViewPortTrans()) return;
    if (mNeedAdjustVec) {
        mNeedAdjustVec = false;
        if (ScrollRect* scroll = GetScrollRect()) {
            const Vector2 v = scroll->velocity();
            // The saved speed is applied again only if the scroll view still moves the same way
            // along the main axis. With v = -50 and a saved 400 the product is negative and the
            // scroll view keeps its own speed.
            if (mIsVertList ? v.y * mAdjustedVec.y > 0.0f : v.x * mAdjustedVec.x > 0.0f) scroll->SetVelocity(mAdjustedVec);
        }
    }
    if (mSupportScrollBar && mItemPosMgr) mItemPosMgr->Update(false);
    UpdateSnapMove(false);
    UpdateListView(mDistanceForRecycle0, mDistanceForRecycle1, mDistanceForNew0, mDistanceForNew1);
    ClearAllTmpRecycledItem();
    // Taken last, after all moves of this frame; UpdateAllShownItemsPos derives the speed from the
    // difference to it.
    mLastFrameContainerPos = ContainerTrans()->localPosition();
}

// Restarts the list from one view at the wanted entry and lets a fill task add its neighbours.
// Movement and snapping are stopped first, even if the index is negative or the list has no
// entries.
void LoopView::MovePanelToItemIndex(int index, float offset, bool isYield) {
    ScrollRect* scroll = GetScrollRect();
    RectTransform* container = ContainerTrans();
    if (!scroll || !container || !ViewPortTrans()) return;
    scroll->StopMovement();
    mCurSnapData.Clear();
    if (index < 0 || mItemTotalCount == 0) return;
    // Keeps the entry's start inside the viewport: with a viewport of 500, an offset of 600
    // becomes 500.
    offset = std::clamp(offset, 0.0f, std::max(0.0f, ViewPortSize()));
    // Computes where the view must stand for its start to appear offset units into the viewport
    // while the container stays put. Top-to-bottom with container y 300 and offset 20 gives -320,
    // which is 20 below the top.
    const Vector3 c = container->localPosition();
    float main = 0.0f;
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom: main = -std::max(0.0f, c.y) - offset; break;
        case ListItemArrangeType::BottomToTop: main = offset + std::max(0.0f, -c.y); break;
        case ListItemArrangeType::LeftToRight: main = offset + std::max(0.0f, -c.x); break;
        case ListItemArrangeType::RightToLeft: main = -std::max(0.0f, c.x) - offset; break;
    }
    RecycleAllItem();
    // Index 120 of 100 entries becomes 99. Zero entries have returned above, and a negative count
    // leaves the index as it is.
    if (mItemTotalCount > 0 && index > mItemTotalCount - 1) index = mItemTotalCount - 1;
    LoopViewItem* item = GetNewItemByIndex(index);
    if (!item) {
        // No fill will follow to clear the views recycled above, so it is done here.
        ClearAllTmpRecycledItem();
        return;
    }
    PlaceMain(item, main);
    RecordSize(item);
    mItemList.emplace_back(item);
    UpdateContentSize();
    // Ends the fill of an earlier jump, so that two fills do not work on the same window.
    StopFillTask();
    // One viewport of entries is created on each side, and the recycle limit lies 100 beyond that
    // so that fresh views are not taken away again: a viewport of 500 gives 600 and 500.
    const float recycle = ViewPortSize() + 100.0f;
    const float create = ViewPortSize();
    CoroutineMono* host = CoroutineMono::instance.TryGet();
    if (!host) {
        Log::Error("LoopView.MovePanelToItemIndex: CoroutineMono.instance is missing, the list is filled at once");
        RunFillNow(recycle, recycle, create, create);
        return;
    }
    Task task = CoUpdateListView(recycle, recycle, create, create, isYield);
    // Read after CoUpdateListView, which raises the serial. It must be stored as the running one
    // before the start, because the task compares against it and may run inside StartCoroutine.
    const int serial = mFillSerial;
    mRunningFillSerial = serial;
    mFillTaskRunning = true;
    const TaskHandle handle = host->StartCoroutine(std::move(task));
    // A task without waits has already ended inside StartCoroutine.
    if (mRunningFillSerial == serial && mFillTaskRunning) {
        // The handle is kept for a later stop. Without one the task did not start, so the
        // bookkeeping is undone and the list is filled directly.
        if (handle) {
            mFillTask = handle;
        } else {
            mFillTaskRunning = false;
            mRunningFillSerial = 0;
            RunFillNow(recycle, recycle, create, create);
        }
    }
}

Task LoopView::CoUpdateListView(float r0, float r1, float n0, float n1, bool isYield) {
    // Each task gets a serial of its own, and a handle in place of a raw pointer because the list
    // may be gone when it resumes.
    return FillTask(Handle<LoopView>(this), ++mFillSerial, r0, r1, n0, n1, isYield);
}

// The same work as FillTask without waits. Keep the two in step.
void LoopView::RunFillNow(float r0, float r1, float n0, float n1) {
    ++mListUpdateCheckFrameCount;
    bool more = true;
    // The fetch function is tested before each step because script code running inside a step can
    // clear it.
    for (int count = 1; mOnGetItemByIndex; ++count) {
        if (count >= kMaxLoopSteps) {
            LogLoopOverrun(count);
            break;
        }
        more = UpdateStep(r0, r1, n0, n1);
        if (!more) break;
    }
    if (!mOnGetItemByIndex) return;
    AdjustPanelPos();
    ClearAllTmpRecycledItem();
    // If the step cap ended the loop, more is still true and the list is not marked as ready here.
    if (!more) mListViewInited = true;
}

Task LoopView::FillTask(Handle<LoopView> list, int serial, float r0, float r1, float n0, float n1, bool isYield) {
    // The list can go away while the task waits: every resumption looks it up again.
    LoopView* self = list.TryGet();
    if (!self) co_return;
    ++self->mListUpdateCheckFrameCount;
    bool more = true;
    if (isYield) co_await Seconds{self->fWaitTime};
    for (int count = 1;; ++count) {
        self = list.TryGet();
        if (!self || !self->mOnGetItemByIndex) co_return;
        // A waiting task ends once another serial is the running one, for example when a second
        // jump has replaced serial 4 by 5. It leaves the layout to its successor.
        if (isYield && self->mRunningFillSerial != serial) co_return;
        if (count >= kMaxLoopSteps) {
            self->LogLoopOverrun(count);
            break;
        }
        more = self->UpdateStep(r0, r1, n0, n1);
        if (!more) break;
        // One change per wait: at 0.05 seconds, twenty steps are spread over about a second.
        if (isYield) co_await Seconds{self->fWaitTime};
    }
    self->AdjustPanelPos();
    self->ClearAllTmpRecycledItem();
    if (!more) self->mListViewInited = true;
    // Only the task that is still the running one clears the bookkeeping, so the record of another
    // fill is left intact.
    if (self->mRunningFillSerial == serial) {
        self->mFillTaskRunning = false;
        self->mRunningFillSerial = 0;
        self->mFillTask = {};
    }
}

}  // namespace tessary
