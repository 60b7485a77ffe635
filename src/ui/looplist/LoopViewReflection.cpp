// What scripts, scene files and cloning see of LoopView and its records.
#include "platform/math/Vector3.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/looplist/LoopView.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {
namespace {

// The general form for scripts: fetch is called with (list, index) and returns a view taken with
// NewListViewItem, or nil to end the list there.
LoopView::FetchFunction ScriptFetch(const LuaFunction& fetch) {
    // An empty script function becomes an empty FetchFunction, not a wrapper around nothing, so
    // that tests of the stored function such as the one in FillTask still see that there is no
    // fetch.
    if (!fetch) return {};
    // Captures the script function by value, because the wrapper outlives this call: the list
    // calls it for later entries too.
    return [fetch](LoopView& list, int index) -> LoopViewItem* {
        // Two things can be absent: the call's result, and the view behind the returned handle.
        // Both become null, which the list takes as its end.
        const std::optional<Handle<LoopViewItem>> item = fetch.Call<Handle<LoopViewItem>>(&list, index);
        return item ? item->TryGet() : nullptr;
    };
}

// Shared by both script forms of DoActionForEachShownItem. The lambda captures by reference, so it
// relies on the list making its calls before that method returns.
void ForEachShown(LoopView& list, const LuaFunction& action, const LuaTable& param) {
    if (!action) return;
    list.DoActionForEachShownItem([&](LoopViewItem* item) { action.Call(item, param); });
}

}  // namespace

void ItemPrefabConfData::Reflect(ClassBuilder<ItemPrefabConfData>& c) {
    c.ValueType().Doc("One item template of a loop list.");
    c.Constructor<>();
    c.Field("mItemPrefab", &ItemPrefabConfData::mItemPrefab).Doc("the template; it must carry a RectTransform");
    c.Field("mPadding", &ItemPrefabConfData::mPadding).Doc("gap after each item along the scroll axis");
    c.Field("mInitCreateCount", &ItemPrefabConfData::mInitCreateCount).Doc("views created in advance");
    c.Field("mStartPosOffset", &ItemPrefabConfData::mStartPosOffset).Doc("cross-axis coordinate");
}

void LoopListViewInitParam::Reflect(ClassBuilder<LoopListViewInitParam>& c) {
    c.ValueType().Doc("Tuning copied over a loop list's own values by InitListView.");
    c.Constructor<>();
    c.StaticMethod("CopyDefaultInitParam", &LoopListViewInitParam::CopyDefaultInitParam);
    // In these names 0 is the start side and 1 the end side. Keep each recycle distance above its
    // create distance: with recycle 200 and create 300, a view fetched 250 beyond the edge would
    // be recycled in the next pass and fetched again, frame after frame.
    c.Field("mDistanceForRecycle0", &LoopListViewInitParam::mDistanceForRecycle0);
    c.Field("mDistanceForNew0", &LoopListViewInitParam::mDistanceForNew0);
    c.Field("mDistanceForRecycle1", &LoopListViewInitParam::mDistanceForRecycle1);
    c.Field("mDistanceForNew1", &LoopListViewInitParam::mDistanceForNew1);
    c.Field("mSmoothDumpRate", &LoopListViewInitParam::mSmoothDumpRate);
    c.Field("mSnapFinishThreshold", &LoopListViewInitParam::mSnapFinishThreshold);
    c.Field("mSnapVecThreshold", &LoopListViewInitParam::mSnapVecThreshold);
    c.Field("mItemDefaultWithPaddingSize", &LoopListViewInitParam::mItemDefaultWithPaddingSize);
}

// Registers no constructor here, unlike the two records above; scripts receive it as the result of
// GetPlusItemIndexAndPosAtGivenPos.
void ItemIndexAndPos::Reflect(ClassBuilder<ItemIndexAndPos>& c) {
    c.ValueType().Doc("An entry of a loop list and its start, from a position lookup.");
    c.Field("index", &ItemIndexAndPos::index);
    c.Field("itemPos", &ItemIndexAndPos::itemPos);
}

// Fields bind straight to members, so a script's write runs no further code; the distances, for
// example, are read by Update and take effect at its next run. C++ default arguments do not exist
// in a member pointer, so methods that have them are registered once per argument count.
void LoopView::Reflect(ClassBuilder<LoopView>& c) {
    c.Doc("Turns the ScrollRect on its object into a virtualised list driven by the scripts.");
    // Settings (saved in scene and template files).
    c.Field("mItemPrefabDataList", &LoopView::mItemPrefabDataList);
    c.Field("mArrangeType", &LoopView::mArrangeType);
    c.Field("mSupportScrollBar", &LoopView::mSupportScrollBar);
    c.Field("mItemSnapEnable", &LoopView::mItemSnapEnable);
    c.Field("mViewPortSnapPivot", &LoopView::mViewPortSnapPivot);
    c.Field("mItemSnapPivot", &LoopView::mItemSnapPivot);
    c.Field("mDistanceForRecycle0", &LoopView::mDistanceForRecycle0);
    c.Field("mDistanceForNew0", &LoopView::mDistanceForNew0);
    c.Field("mDistanceForRecycle1", &LoopView::mDistanceForRecycle1);
    c.Field("mDistanceForNew1", &LoopView::mDistanceForNew1);
    c.Field("mItemDefaultWithPaddingSize", &LoopView::mItemDefaultWithPaddingSize);
    c.Field("mSmoothDumpRate", &LoopView::mSmoothDumpRate);
    c.Field("mSnapFinishThreshold", &LoopView::mSnapFinishThreshold);
    c.Field("mSnapVecThreshold", &LoopView::mSnapVecThreshold);
    // FillTask reads this anew at each wait, so a change also affects a fill already under way,
    // from its next wait on.
    c.Field("fWaitTime", &LoopView::fWaitTime).Doc("seconds between fill steps");
    // Script callbacks.
    c.Field("onGetItemByIndex", &LoopView::onGetItemByIndex).Doc("(index) -> template name");
    c.Field("onItemInit", &LoopView::onItemInit).Doc("(transform), once per view");
    c.Field("onItemUpdate", &LoopView::onItemUpdate).Doc("(transform, index), on every fetch");
    c.Field("onLuaItemInit", &LoopView::onLuaItemInit).Doc("(object, createIndex), once per view");
    c.Field("onLuaItemUpdate", &LoopView::onLuaItemUpdate).Doc("(index, createIndex), on every fetch");
    c.Field("mOnBeginDragAction", &LoopView::mOnBeginDragAction);
    c.Field("mOnDragingAction", &LoopView::mOnDragingAction);
    c.Field("mOnEndDragAction", &LoopView::mOnEndDragAction);
    c.Field("mOnSnapItemFinished", &LoopView::mOnSnapItemFinished).Doc("(list, item)");
    c.Field("mOnSnapNearestChanged", &LoopView::mOnSnapNearestChanged).Doc("(list, item)");
    // Run-time state scripts may read (neither saved nor cloned).
    c.Field("mSmoothDumpVel", &LoopView::mSmoothDumpVel, kUsageScript);
    c.Field("mCurSnapNearestItemIndex", &LoopView::mCurSnapNearestItemIndex, kUsageScript);
    c.Field("mLeftSnapUpdateExtraCount", &LoopView::mLeftSnapUpdateExtraCount, kUsageScript);
    c.Field("mLastSnapCheckPos", &LoopView::mLastSnapCheckPos, kUsageScript);
    // The ready range spans the entries already reached. Inside it AddAfterLast and AddBeforeFirst
    // fetch freely; beyond it they ask only while the matching flag below is true. A null fetch
    // clears that flag, which keeps the script from being asked for the same absent entry in each
    // frame.
    c.Field("mCurReadyMinItemIndex", &LoopView::mCurReadyMinItemIndex, kUsageScript);
    c.Field("mCurReadyMaxItemIndex", &LoopView::mCurReadyMaxItemIndex, kUsageScript);
    c.Field("mNeedCheckNextMinItem", &LoopView::mNeedCheckNextMinItem, kUsageScript);
    c.Field("mNeedCheckNextMaxItem", &LoopView::mNeedCheckNextMaxItem, kUsageScript);
    // Raised once per pass of the create/recycle loop, and compared with each view's own stamp to
    // protect views fetched in that pass.
    c.Field("mListUpdateCheckFrameCount", &LoopView::mListUpdateCheckFrameCount, kUsageScript);
    c.Field("mLastItemIndex", &LoopView::mLastItemIndex, kUsageScript);
    // GetContentPanelSize takes this off the position table's total, so that the content ends at
    // the last view and not after its gap.
    c.Field("mLastItemPadding", &LoopView::mLastItemPadding, kUsageScript);
    c.Field("itemIndex", &LoopView::itemIndex, kUsageScript).Doc("the next create index (script-table mode)");

    // InitListView is overloaded, so its plain address would be ambiguous; the lambdas pick the
    // overload by argument count.
    c.Method("InitListView", +[](LoopView& v, int count) { v.InitListView(count); }).Args({"itemTotalCount"});
    // The script function passes through ScriptFetch, while initParam is handed on as it came.
    c.Method("InitListView", +[](LoopView& v, int count, LuaFunction fetch, const LoopListViewInitParam* param) {
         v.InitListView(count, ScriptFetch(fetch), param);
     }).Args({"itemTotalCount", "onGetItemByIndex", "initParam"});
    c.Method("InitListLuaTableView", &LoopView::InitListLuaTableView).Args({"itemTotalCount"});
    // Passes true explicitly to match the C++ default of resetPos; change both together. The
    // two-argument MovePanelToItemIndex below repeats its default of isYield in the same way.
    c.Method("SetListItemCount", +[](LoopView& v, int count) { v.SetListItemCount(count, true); }).Args({"itemCount"});
    c.Method("SetListItemCount", &LoopView::SetListItemCount).Args({"itemCount", "resetPos"});
    c.Method("ResetListView", &LoopView::ResetListView);
    c.Method("MovePanelToItemIndex", +[](LoopView& v, int index, float offset) {
         v.MovePanelToItemIndex(index, offset, true);
     }).Args({"itemIndex", "offset"});
    // With isYield false the fill makes no waits, so it normally has ended by the time this call
    // returns; with true it makes one change per fWaitTime.
    c.Method("MovePanelToItemIndex", &LoopView::MovePanelToItemIndex).Args({"itemIndex", "offset", "isYield"});
    c.Method("SetWaitTime", &LoopView::SetWaitTime).Args({"seconds"});
    c.Method("RefreshItemByItemIndex", &LoopView::RefreshItemByItemIndex).Args({"itemIndex"});
    c.Method("RefreshAllShownItem", &LoopView::RefreshAllShownItem);
    c.Method("RefreshAllShownItemWithFirstIndex", &LoopView::RefreshAllShownItemWithFirstIndex).Args({"firstItemIndex"});
    c.Method("RefreshAllShownItemWithFirstIndexAndPos", &LoopView::RefreshAllShownItemWithFirstIndexAndPos)
        .Args({"firstItemIndex", "pos"});
    c.Method("OnItemSizeChanged", &LoopView::OnItemSizeChanged).Args({"itemIndex"});
    c.Method("OnItemPrefabChanged", &LoopView::OnItemPrefabChanged).Args({"prefabName"});
    c.Method("GetItemPrefabConfData", &LoopView::GetItemPrefabConfData).Args({"prefabName"});
    c.Method("NewListViewItem", &LoopView::NewListViewItem).Args({"itemPrefabName"});
    c.Method("GetShownItemByItemIndex", &LoopView::GetShownItemByItemIndex).Args({"itemIndex"});
    c.Method("GetShownItemByIndex", &LoopView::GetShownItemByIndex).Args({"index"});
    c.Method("GetShownItemByIndexWithoutCheck", &LoopView::GetShownItemByIndexWithoutCheck).Args({"index"});
    c.Method("GetIndexInShownItemList", &LoopView::GetIndexInShownItemList).Args({"item"});
    // The form without a parameter still calls the action with two arguments, the second being a
    // default LuaTable.
    c.Method("DoActionForEachShownItem", +[](LoopView& v, LuaFunction action) {
         ForEachShown(v, action, LuaTable());
     }).Args({"action"});
    c.Method("DoActionForEachShownItem", +[](LoopView& v, LuaFunction action, LuaTable param) {
         ForEachShown(v, action, param);
     }).Args({"action", "param"});
    c.Method("GetItemCornerPosInViewPort", &LoopView::GetItemCornerPosInViewPort).Args({"item", "corner"});
    c.Method("GetFullContainItem", &LoopView::GetFullContainItem).Args({"callback"});
    c.Method("GetItemPos", &LoopView::GetItemPos).Args({"itemIndex"});
    // The C++ method answers through two reference parameters, which are packed into one record
    // for scripts. Its bool result is not passed on, so the record holds what the lookup wrote, or
    // else the defaults it was created with.
    c.Method("GetPlusItemIndexAndPosAtGivenPos", +[](LoopView& v, float pos) {
         ItemIndexAndPos r;
         v.GetPlusItemIndexAndPosAtGivenPos(pos, r.index, r.itemPos);
         return r;
     }).Args({"pos"}).Doc("the entry at a distance from the start edge: {index, itemPos}");
    // Takes both recycle distances first and then both create distances, whereas the fields above
    // alternate recycle and create. All four are plain floats, so a swapped pair raises no error.
    c.Method("UpdateListView", &LoopView::UpdateListView)
        .Args({"distanceForRecycle0", "distanceForRecycle1", "distanceForNew0", "distanceForNew1"});
    c.Method("FinishSnapImmediately", &LoopView::FinishSnapImmediately);
    c.Method("ClearSnapData", &LoopView::ClearSnapData);
    c.Method("SetSnapTargetItemIndex", &LoopView::SetSnapTargetItemIndex).Args({"itemIndex"});
    c.Method("ForceSnapUpdateCheck", &LoopView::ForceSnapUpdateCheck);
    c.Method("UpdateAllShownItemSnapData", &LoopView::UpdateAllShownItemSnapData);

    // Registered without a setter, since changing the count also involves the shown views; scripts
    // go through SetListItemCount.
    c.Property("ItemTotalCount", &LoopView::ItemTotalCount);
    c.Property("IsVertList", &LoopView::IsVertList);
    // Leaves as a handle and not as a raw pointer, like the scroll view below, so a script that
    // keeps it holds a reference that can be tested later.
    c.Property("ContainerTrans", +[](const LoopView& v) { return Handle<RectTransform>(v.ContainerTrans()); });
    c.Property("ScrollRect", +[](const LoopView& v) { return Handle<ScrollRect>(v.GetScrollRect()); });
    c.Property("IsDraging", &LoopView::IsDraging);
    c.Property("ShownItemCount", &LoopView::ShownItemCount);
    c.Property("ViewPortSize", &LoopView::ViewPortSize);
    c.Property("ViewPortWidth", &LoopView::ViewPortWidth);
    c.Property("ViewPortHeight", &LoopView::ViewPortHeight);
    c.Property("CurSnapNearestItemIndex", &LoopView::CurSnapNearestItemIndex);
    // Writes the same field as mArrangeType and leaves mIsVertList alone. UpdateOneStep picks the
    // edges by the first and PlaceMain the axis by the second, so the two must agree on the
    // direction.
    c.Property("ArrangeType", +[](const LoopView& v) { return v.mArrangeType; },
               +[](LoopView& v, ListItemArrangeType a) { v.mArrangeType = a; });
    c.Property("ItemSnapEnable", +[](const LoopView& v) { return v.mItemSnapEnable; },
               +[](LoopView& v, bool b) { v.mItemSnapEnable = b; });
    // The same field as mSupportScrollBar. Setting it builds no position table;
    // GetContentPanelSize and the layout use exact positions only when the flag is set and a table
    // exists.
    c.Property("SupportScrollBar", +[](const LoopView& v) { return v.mSupportScrollBar; },
               +[](LoopView& v, bool b) { v.mSupportScrollBar = b; });
}

}  // namespace tessary
