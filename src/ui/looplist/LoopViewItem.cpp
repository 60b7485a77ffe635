/*
 * Gives a list the geometry of one item view along its scroll axis and exposes the view's state to
 * scripts. Sizes and edges are computed afresh on each call from the view's rectangle and local
 * position; just the rectangle lookup is cached. Which edge the position stands for depends on the
 * owning list's arrangement, so the edge methods ask the parent list through Arrangement first.
 * Without a rectangle they return 0, and a size also needs the list. LoopView's layout compares
 * these edges with the content size to decide whether its views must be laid out again.
 */
#include "ui/looplist/LoopViewItem.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/RectTransform.h"
#include "ui/looplist/LoopView.h"

namespace tessary {

// Looks the rectangle up again whenever the stored handle no longer resolves, so the first call
// and a call after the handle went stale take the same path.
RectTransform* LoopViewItem::CachedRectTransform() {
    if (RectTransform* rt = mCachedRectTransform.TryGet()) return rt;
    RectTransform* rt = RectTransform::Of(transform());
    mCachedRectTransform = rt;
    return rt;
}

LoopView* LoopViewItem::ParentListView() const { return mParentListView.TryGet(); }

// A view without a list counts as top-to-bottom, so TopY and BottomY still give usable values for
// it while LeftX and RightX give 0.
ListItemArrangeType LoopViewItem::Arrangement() const {
    const LoopView* list = ParentListView();
    return list ? list->mArrangeType : ListItemArrangeType::TopToBottom;
}

// Padding is left out here; ItemSizeWithPadding adds it. The list is needed to know the axis: a
// 300 by 40 view has size 40 in a vertical list and 300 in a horizontal one.
float LoopViewItem::ItemSize() {
    RectTransform* rt = CachedRectTransform();
    const LoopView* list = ParentListView();
    if (!rt || !list) return 0.0f;
    const Rect r = rt->rect();
    return list->IsVertList() ? r.height : r.width;
}

// Reads the local position as the edge where the view starts, which holds only if the pivot lies
// on that edge: the top for top-to-bottom, the bottom for bottom-to-top. Bottom-to-top at y 100
// with height 40 gives 140.
float LoopViewItem::TopY() {
    RectTransform* rt = CachedRectTransform();
    if (!rt) return 0.0f;
    switch (Arrangement()) {
        case ListItemArrangeType::TopToBottom: return rt->localPosition().y;
        case ListItemArrangeType::BottomToTop: return rt->localPosition().y + rt->rect().height;
        default: return 0.0f;
    }
}

// The counterpart of TopY: top-to-bottom at y -100 with height 40 gives -140, and bottom-to-top
// gives the position itself.
float LoopViewItem::BottomY() {
    RectTransform* rt = CachedRectTransform();
    if (!rt) return 0.0f;
    switch (Arrangement()) {
        case ListItemArrangeType::TopToBottom: return rt->localPosition().y - rt->rect().height;
        case ListItemArrangeType::BottomToTop: return rt->localPosition().y;
        default: return 0.0f;
    }
}

// In a right-to-left list the position is the right edge, so the width is taken off: x -100 with
// width 50 gives -150.
float LoopViewItem::LeftX() {
    RectTransform* rt = CachedRectTransform();
    if (!rt) return 0.0f;
    switch (Arrangement()) {
        case ListItemArrangeType::LeftToRight: return rt->localPosition().x;
        case ListItemArrangeType::RightToLeft: return rt->localPosition().x - rt->rect().width;
        default: return 0.0f;
    }
}

// Left-to-right at x 100 with width 50 gives 150; right-to-left returns the position unchanged.
float LoopViewItem::RightX() {
    RectTransform* rt = CachedRectTransform();
    if (!rt) return 0.0f;
    switch (Arrangement()) {
        case ListItemArrangeType::LeftToRight: return rt->localPosition().x + rt->rect().width;
        case ListItemArrangeType::RightToLeft: return rt->localPosition().x;
        default: return 0.0f;
    }
}

void LoopViewItem::Reflect(ClassBuilder<LoopViewItem>& c) {
    c.Doc("An item view of a loop list: the entry it shows, its pool and free slots for scripts.");
    // Script-visible state under the names without the m prefix; nothing here is saved or cloned:
    // a pool fills it in when it creates and hands out a view.
    c.Property("ItemIndex", +[](const LoopViewItem& v) { return v.mItemIndex; },
               +[](LoopViewItem& v, int i) { v.mItemIndex = i; });
    c.Property("ItemId", +[](const LoopViewItem& v) { return v.mItemId; },
               +[](LoopViewItem& v, int i) { v.mItemId = i; });
    c.Property("CreateIndex", +[](const LoopViewItem& v) { return v.mCreateIndex; },
               +[](LoopViewItem& v, int i) { v.mCreateIndex = i; });
    // Goes out as the handle itself, not through ParentListView(), so a script receives the
    // reference in the form in which the view stores it.
    c.Property("ParentListView", +[](const LoopViewItem& v) { return v.mParentListView; },
               +[](LoopViewItem& v, Handle<LoopView> h) { v.mParentListView = h; });
    c.Property("IsInitHandlerCalled", +[](const LoopViewItem& v) { return v.mIsInitHandlerCalled; },
               +[](LoopViewItem& v, bool b) { v.mIsInitHandlerCalled = b; });
    c.Property("ItemPrefabName", +[](const LoopViewItem& v) { return v.mItemPrefabName; },
               +[](LoopViewItem& v, std::string s) { v.mItemPrefabName = std::move(s); });
    // Takes a non-const view because the getter may fill the cache.
    c.Property("CachedRectTransform",
               +[](LoopViewItem& v) { return Handle<RectTransform>(v.CachedRectTransform()); });
    // The setter just stores the number. Views further along move when the list next lays them
    // out, since each step there is size plus padding.
    c.Property("Padding", +[](const LoopViewItem& v) { return v.mPadding; },
               +[](LoopViewItem& v, float f) { v.mPadding = f; });
    c.Property("DistanceWithViewPortSnapCenter",
               +[](const LoopViewItem& v) { return v.mDistanceWithViewPortSnapCenter; },
               +[](LoopViewItem& v, float f) { v.mDistanceWithViewPortSnapCenter = f; });
    // UpdateOneStep compares this stamp with the list's pass counter and does not recycle a view
    // whose stamp equals it.
    c.Property("ItemCreatedCheckFrameCount", +[](const LoopViewItem& v) { return v.mItemCreatedCheckFrameCount; },
               +[](LoopViewItem& v, int i) { v.mItemCreatedCheckFrameCount = i; });
    // LoopView::PlaceMain uses this as x in a vertical list and as y in a horizontal one.
    c.Property("StartPosOffset", +[](const LoopViewItem& v) { return v.mStartPosOffset; },
               +[](LoopViewItem& v, float f) { v.mStartPosOffset = f; });
    c.Property("UserObjectData", +[](const LoopViewItem& v) { return v.mUserObjectData; },
               +[](LoopViewItem& v, LuaTable t) { v.mUserObjectData = std::move(t); });
    c.Property("UserIntData1", +[](const LoopViewItem& v) { return v.mUserIntData1; },
               +[](LoopViewItem& v, int i) { v.mUserIntData1 = i; });
    c.Property("UserIntData2", +[](const LoopViewItem& v) { return v.mUserIntData2; },
               +[](LoopViewItem& v, int i) { v.mUserIntData2 = i; });
    c.Property("UserStringData1", +[](const LoopViewItem& v) { return v.mUserStringData1; },
               +[](LoopViewItem& v, std::string s) { v.mUserStringData1 = std::move(s); });
    c.Property("UserStringData2", +[](const LoopViewItem& v) { return v.mUserStringData2; },
               +[](LoopViewItem& v, std::string s) { v.mUserStringData2 = std::move(s); });
    // This and the edge properties below have no setter: they are derived from the rectangle, so a
    // script changes them by resizing or moving the view.
    c.Property("ItemSize", +[](LoopViewItem& v) { return v.ItemSize(); });
    c.Property("ItemSizeWithPadding", +[](LoopViewItem& v) { return v.ItemSizeWithPadding(); });
    c.Property("TopY", +[](LoopViewItem& v) { return v.TopY(); });
    c.Property("BottomY", +[](LoopViewItem& v) { return v.BottomY(); });
    c.Property("LeftX", +[](LoopViewItem& v) { return v.LeftX(); });
    c.Property("RightX", +[](LoopViewItem& v) { return v.RightX(); });
}

}  // namespace tessary
