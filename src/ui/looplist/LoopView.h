#pragma once
// LoopView: turns the scroll view on its object into a virtualised list. Only the views covering
// the viewport plus a margin exist; the shown window slides over the entries:
//
//   entries   0 1 2 ... [ F  F+1 ...  L ] ... total-1        mItemList = views of F..L, in order
//                        ^ recycled when it leaves by more than recycle0 (start side)
//                                      ^ L+1 fetched when the end edge is nearer than new1, ...
//
// Views come from one ItemPool per template (recycled views stay in place until the end of the
// list's frame). In scroll-bar mode the position table (ItemPosMgr) keeps the measured size of every
// entry, so the content size and jumps to far entries are exact; otherwise the container always
// starts at the first shown view and is as long as the shown views.
//
// Scripts drive everything: the entry count, which template shows each entry (onGetItemByIndex)
// and the per-view callbacks. Jumps fill the viewport in a resumable task (the fill task) hosted
// by CoroutineMono.instance. Snapping (LoopViewSnap.cpp) glides the item nearest to a pivot line
// onto it once the scroll view has slowed down. Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/events/EventHandlers.h"
#include "platform/events/PointerEventData.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaTable.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/TaskScheduler.h"
#include "ui/looplist/ItemPool.h"
#include "ui/looplist/ItemPosMgr.h"
#include "ui/looplist/LoopListTypes.h"

namespace tessary {

class ClickEventListener;
class LoopViewItem;
class RectTransform;
class ScrollRect;

class LoopView : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    TESSARY_COMPONENT(LoopView, Behaviour)

public:
    // Gives the view of an entry (taken with NewListViewItem), or null to end the list there.
    using FetchFunction = std::function<LoopViewItem*(LoopView&, int)>;

    struct SnapData {
        SnapStatus mSnapStatus = SnapStatus::NoTargetSet;
        int mSnapTargetIndex = 0;
        float mTargetSnapVal = 0.0f;
        float mCurSnapVal = 0.0f;
        void Clear() { mSnapStatus = SnapStatus::NoTargetSet; }
    };

    static void Reflect(ClassBuilder<LoopView>& c);

    // ---- initialisation and size
    void InitListView(int itemTotalCount);
    void InitListLuaTableView(int itemTotalCount);
    void InitListView(int itemTotalCount, FetchFunction onGetItemByIndex, const LoopListViewInitParam* initParam);
    void SetListItemCount(int itemCount, bool resetPos = true);
    void ResetListView();
    void MovePanelToItemIndex(int itemIndex, float offset, bool isYield = true);
    void SetWaitTime(float seconds) { fWaitTime = seconds; }

    // ---- refresh and lookup
    void RefreshItemByItemIndex(int itemIndex);
    void RefreshAllShownItem();
    void RefreshAllShownItemWithFirstIndex(int firstItemIndex);
    void RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, const Vector3& pos);
    void OnItemSizeChanged(int itemIndex);
    void OnItemPrefabChanged(const std::string& prefabName);
    const ItemPrefabConfData* GetItemPrefabConfData(const std::string& prefabName) const;
    LoopViewItem* NewListViewItem(const std::string& itemPrefabName);
    LoopViewItem* GetShownItemByItemIndex(int itemIndex) const;
    LoopViewItem* GetShownItemByIndex(int index) const;
    // Without the range test of GetShownItemByIndex; an index out of range still raises an error
    // (a script error from Lua) rather than reading outside the list.
    LoopViewItem* GetShownItemByIndexWithoutCheck(int index) const;
    int GetIndexInShownItemList(const LoopViewItem* item) const;
    void DoActionForEachShownItem(const std::function<void(LoopViewItem*)>& action) const;
    Vector3 GetItemCornerPosInViewPort(LoopViewItem* item, ItemCornerEnum corner = ItemCornerEnum::LeftBottom);
    float GetFullContainItem(const LuaFunction& callback);
    float GetItemPos(int itemIndex) { return mItemPosMgr ? mItemPosMgr->GetItemPos(itemIndex) : 0.0f; }
    bool GetPlusItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos);
    void UpdateListView(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                        float distanceForNew1);
    // Builds (does not start) a fill task with these distances.
    Task CoUpdateListView(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                          float distanceForNew1, bool isYield);

    // ---- snapping
    void FinishSnapImmediately() { UpdateSnapMove(true); }
    void ClearSnapData() { mCurSnapData.Clear(); }
    void SetSnapTargetItemIndex(int itemIndex);
    void ForceSnapUpdateCheck();
    void UpdateAllShownItemSnapData();
    int CurSnapNearestItemIndex() const { return mCurSnapNearestItemIndex; }
    const SnapData& snapData() const { return mCurSnapData; }
    ClickEventListener* scrollBarClickEventListener() const;

    // ---- properties
    int ItemTotalCount() const { return mItemTotalCount; }
    bool IsVertList() const { return mIsVertList; }
    RectTransform* ContainerTrans() const;
    ScrollRect* GetScrollRect() const;
    RectTransform* ViewPortTrans() const;
    bool IsDraging() const { return mIsDraging; }
    int ShownItemCount() const { return static_cast<int>(mItemList.size()); }
    float ViewPortSize() const { return mIsVertList ? ViewPortHeight() : ViewPortWidth(); }
    float ViewPortWidth() const;
    float ViewPortHeight() const;
    bool ListViewInited() const { return mListViewInited; }
    bool FillTaskRunning() const { return mFillTaskRunning; }

    // ---- drags (the event system calls these on the list's object)
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    // ---- configuration
    std::vector<ItemPrefabConfData> mItemPrefabDataList;
    ListItemArrangeType mArrangeType = ListItemArrangeType::TopToBottom;
    bool mSupportScrollBar = true;
    bool mItemSnapEnable = false;
    Vector2 mViewPortSnapPivot;
    Vector2 mItemSnapPivot;
    float mDistanceForRecycle0 = 300.0f;
    float mDistanceForNew0 = 200.0f;
    float mDistanceForRecycle1 = 300.0f;
    float mDistanceForNew1 = 200.0f;
    float mItemDefaultWithPaddingSize = 20.0f;
    float mSmoothDumpRate = 0.3f;
    float mSnapFinishThreshold = 0.1f;
    float mSnapVecThreshold = 145.0f;
    float fWaitTime = 0.05f;

    // ---- script callbacks
    LuaFunction onGetItemByIndex;
    LuaFunction onItemInit;
    LuaFunction onItemUpdate;
    LuaFunction onLuaItemInit;
    LuaFunction onLuaItemUpdate;
    LuaFunction mOnBeginDragAction;
    LuaFunction mOnDragingAction;
    LuaFunction mOnEndDragAction;
    LuaFunction mOnSnapItemFinished;
    LuaFunction mOnSnapNearestChanged;

    // ---- state the scripts may read
    float mSmoothDumpVel = 0.0f;
    int mCurSnapNearestItemIndex = -1;
    int mLeftSnapUpdateExtraCount = 1;
    Vector3 mLastSnapCheckPos;
    int mCurReadyMinItemIndex = 0;
    int mCurReadyMaxItemIndex = 0;
    bool mNeedCheckNextMinItem = true;
    bool mNeedCheckNextMaxItem = true;
    int mListUpdateCheckFrameCount = 0;
    int mLastItemIndex = 0;
    float mLastItemPadding = 0.0f;
    int itemIndex = 0;

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // LoopView.cpp
    void InitItemPool();
    LoopViewItem* GetNewItemByIndex(int index);
    LoopViewItem* FetchTemplateMode(int index);
    LoopViewItem* FetchScriptTableMode(int index);
    ItemPool* FindPool(const std::string& name) const;
    void RecycleItemTmp(LoopViewItem* item);
    void RecycleAllItem();
    void ClearAllTmpRecycledItem();
    void SetItemSize(int itemIndex, float itemSize, float padding);
    void RecordSize(LoopViewItem* item);
    void SetScrollBarListener();
    void CacheDragPointerEventData(const PointerEventData& eventData);
    LoopViewItem* Shown(std::size_t i) const;
    void StopFillTask();
    void RebuildShown(int firstItemIndex, int count, const Vector3& pos);

    // LoopViewScroll.cpp
    bool UpdateForVertList(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                           float distanceForNew1);
    bool UpdateForHorizontalList(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                                 float distanceForNew1);
    bool UpdateStep(float r0, float r1, float n0, float n1) {
        return mIsVertList ? UpdateForVertList(r0, r1, n0, n1) : UpdateForHorizontalList(r0, r1, n0, n1);
    }
    bool UpdateOneStep(float r0, float r1, float n0, float n1);
    bool AddAfterLast(LoopViewItem* last);
    bool AddBeforeFirst(LoopViewItem* first);
    void RemoveShown(std::size_t at);
    void PlaceMain(LoopViewItem* item, float main, float z = 0.0f);
    float MainOf(LoopViewItem* item) const;
    float GetContentPanelSize();
    void UpdateContentSize();
    void CheckIfNeedUpdataItemPos();
    void UpdateAllShownItemsPos();
    void AdjustPanelPos();
    void LogLoopOverrun(int count) const;
    void RunFillNow(float r0, float r1, float n0, float n1);
    static Task FillTask(Handle<LoopView> list, int serial, float r0, float r1, float n0, float n1, bool isYield);

    // LoopViewSnap.cpp
    void UpdateSnapMove(bool immediate);
    void UpdateNearestSnapItem();
    void UpdateCurSnapData();
    float SnapLine() const;
    float FirstItemSnapEdge();
    float SnapPointOf(float edge, LoopViewItem* item) const;
    float NextSnapEdge(float edge, LoopViewItem* item) const;

    // Edges of a view in viewport coordinates.
    Vector3 CornerInViewPort(LoopViewItem* item, ItemCornerEnum corner);
    float ViewTop() const { return mViewPortRectLocalCorners[1].y; }
    float ViewBottom() const { return mViewPortRectLocalCorners[0].y; }
    float ViewLeft() const { return mViewPortRectLocalCorners[1].x; }
    float ViewRight() const { return mViewPortRectLocalCorners[2].x; }

    std::unordered_map<std::string, ItemPool*> mItemPoolDict;
    std::vector<std::unique_ptr<ItemPool>> mItemPoolList;
    std::vector<Handle<LoopViewItem>> mItemList;
    Handle<ScrollRect> mScrollRect;
    Handle<RectTransform> mScrollRectTransform;
    Handle<RectTransform> mContainerTrans;
    Handle<RectTransform> mViewPortRectTransform;
    int mItemTotalCount = 0;
    bool mIsVertList = false;
    FetchFunction mOnGetItemByIndex;
    std::array<Vector3, 4> mItemWorldCorners{};
    std::array<Vector3, 4> mViewPortRectLocalCorners{};
    std::unique_ptr<ItemPosMgr> mItemPosMgr;
    bool mIsDraging = false;
    std::unique_ptr<PointerEventData> mPointerEventData;
    Vector3 mLastFrameContainerPos;
    Vector2 mAdjustedVec;
    bool mNeedAdjustVec = false;
    SnapData mCurSnapData;
    Handle<ClickEventListener> mScrollBarClickEventListener;
    bool mListViewInited = false;
    TaskHandle mFillTask;
    bool mFillTaskRunning = false;
    int mFillSerial = 0;
    int mRunningFillSerial = 0;
};

}  // namespace tessary
