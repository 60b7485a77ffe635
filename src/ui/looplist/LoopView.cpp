/*
 * Shows a long list through a small set of pooled views. InitListView binds the scroll rectangle,
 * builds the position table and one pool per template, then sets the count, which places the first
 * views. Views come in through GetNewItemByIndex, which runs a fetch function that asks a script
 * for a template name and fills a pooled view. mItemList holds the shown views in consecutive
 * entry order, and the lookups rely on that. Refreshes recycle views first, fetch replacements,
 * then update sizes and positions and clear the temporarily recycled views.
 */
#include "ui/looplist/LoopView.h"

#include <algorithm>
#include <stdexcept>

#include "boot/CoroutineMono.h"
#include "platform/events/EventSystem.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "ui/looplist/ClickEventListener.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {
namespace {

// Start-edge alignment of the viewport, the container and the templates (pivot and anchors on
// the scroll axis; the other coordinate is kept).
void AlignPivot(RectTransform* rt, ListItemArrangeType arrange) {
    Vector2 p = rt->pivot();
    switch (arrange) {
        case ListItemArrangeType::TopToBottom: p.y = 1.0f; break;
        case ListItemArrangeType::BottomToTop: p.y = 0.0f; break;
        case ListItemArrangeType::LeftToRight: p.x = 0.0f; break;
        case ListItemArrangeType::RightToLeft: p.x = 1.0f; break;
    }
    rt->SetPivot(p);
}

// Both anchors get the same value on the scroll axis, so the rectangle does not stretch with its
// parent there; the cross axis keeps its anchors.
void AlignAnchors(RectTransform* rt, ListItemArrangeType arrange) {
    Vector2 lo = rt->anchorMin();
    Vector2 hi = rt->anchorMax();
    switch (arrange) {
        case ListItemArrangeType::TopToBottom: lo.y = hi.y = 1.0f; break;
        case ListItemArrangeType::BottomToTop: lo.y = hi.y = 0.0f; break;
        case ListItemArrangeType::LeftToRight: lo.x = hi.x = 0.0f; break;
        case ListItemArrangeType::RightToLeft: lo.x = hi.x = 1.0f; break;
    }
    rt->SetAnchorMin(lo);
    rt->SetAnchorMax(hi);
}

}  // namespace

// ---- lifecycle

void LoopView::StopFillTask() {
    if (mFillTaskRunning) {
        // The coroutine host is looked up through its handle because it may already be gone; the
        // state below is reset either way, so a second call does no harm.
        if (CoroutineMono* host = CoroutineMono::instance.TryGet()) host->StopCoroutine(mFillTask);
    }
    mFillTaskRunning = false;
    mRunningFillSerial = 0;
    mFillTask = {};
}

void LoopView::OnDisable() { StopFillTask(); }

void LoopView::OnDestroy() { StopFillTask(); }

// ---- accessors

RectTransform* LoopView::ContainerTrans() const { return mContainerTrans.TryGet(); }
ScrollRect* LoopView::GetScrollRect() const { return mScrollRect.TryGet(); }
RectTransform* LoopView::ViewPortTrans() const { return mViewPortRectTransform.TryGet(); }
ClickEventListener* LoopView::scrollBarClickEventListener() const { return mScrollBarClickEventListener.TryGet(); }

// Gives 0 without a viewport, so callers can use the result without a check of their own.
float LoopView::ViewPortWidth() const {
    const RectTransform* vp = ViewPortTrans();
    return vp ? vp->rect().width : 0.0f;
}

float LoopView::ViewPortHeight() const {
    const RectTransform* vp = ViewPortTrans();
    return vp ? vp->rect().height : 0.0f;
}

// Does no range check: i must be below mItemList.size(), so callers test for an empty list first.
LoopViewItem* LoopView::Shown(std::size_t i) const { return mItemList[i].Get(); }

// ---- initialisation

void LoopView::InitListView(int itemTotalCount) {
    InitListView(itemTotalCount, [](LoopView& list, int index) { return list.FetchTemplateMode(index); }, nullptr);
}

void LoopView::InitListLuaTableView(int itemTotalCount) {
    // Same path as the template mode, but the script is told a view's creation number instead of
    // its transform.
    InitListView(itemTotalCount, [](LoopView& list, int index) { return list.FetchScriptTableMode(index); },
                 nullptr);
}

// The order of the steps matters: the tuning comes first because the position table takes its
// default size from it, the axis before the scroll bar and the pools, and the count last because
// it already fetches views. A missing ScrollRect, content or viewport ends the call early.
void LoopView::InitListView(int itemTotalCount, FetchFunction onGetItemByIndexFn,
                            const LoopListViewInitParam* initParam) {
    if (initParam) {
        mDistanceForRecycle0 = initParam->mDistanceForRecycle0;
        mDistanceForNew0 = initParam->mDistanceForNew0;
        mDistanceForRecycle1 = initParam->mDistanceForRecycle1;
        mDistanceForNew1 = initParam->mDistanceForNew1;
        mSmoothDumpRate = initParam->mSmoothDumpRate;
        mSnapFinishThreshold = initParam->mSnapFinishThreshold;
        mSnapVecThreshold = initParam->mSnapVecThreshold;
        mItemDefaultWithPaddingSize = initParam->mItemDefaultWithPaddingSize;
    }
    ScrollRect* scroll = sceneObject()->GetComponent<ScrollRect>();
    if (!scroll) {
        Log::Error("ListView Init Failed! ScrollRect component not found!");
        return;
    }
    // Equal distances are reported too. This only logs: initialisation goes on with the values as
    // given. The defaults, 300 and 200, pass.
    if (mDistanceForRecycle0 <= mDistanceForNew0)
        Log::Error("mDistanceForRecycle0 should be bigger than mDistanceForNew0");
    if (mDistanceForRecycle1 <= mDistanceForNew1)
        Log::Error("mDistanceForRecycle1 should be bigger than mDistanceForNew1");
    mCurSnapData.Clear();
    mItemPosMgr = std::make_unique<ItemPosMgr>(mItemDefaultWithPaddingSize);
    mScrollRect = scroll;
    mScrollRectTransform = RectTransform::Of(transform());
    mContainerTrans = scroll->content();
    // A scroll rectangle without its own viewport uses the list's own rectangle instead.
    mViewPortRectTransform = scroll->viewport() ? scroll->viewport() : RectTransform::Of(transform());
    if (!mContainerTrans || !mViewPortRectTransform) {
        Log::Error("ListView Init Failed! the ScrollRect has no content or no layout rectangle!");
        return;
    }
    if (scroll->horizontalScrollbarVisibility() == ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport &&
        scroll->horizontalScrollbar())
        Log::Error("ScrollRect.horizontalScrollbarVisibility cannot be set to AutoHideAndExpandViewport");
    if (scroll->verticalScrollbarVisibility() == ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport &&
        scroll->verticalScrollbar())
        Log::Error("ScrollRect.verticalScrollbarVisibility cannot be set to AutoHideAndExpandViewport");
    // Has to be known before SetScrollBarListener, which picks the vertical or the horizontal bar
    // by it.
    mIsVertList = mArrangeType == ListItemArrangeType::TopToBottom || mArrangeType == ListItemArrangeType::BottomToTop;
    scroll->SetHorizontal(!mIsVertList);
    scroll->SetVertical(mIsVertList);
    SetScrollBarListener();
    // Done before ResetListView reads the viewport's local corners, because those are measured
    // from the pivot.
    AlignPivot(mViewPortRectTransform.Get(), mArrangeType);
    AlignAnchors(mContainerTrans.Get(), mArrangeType);
    AlignPivot(mContainerTrans.Get(), mArrangeType);
    InitItemPool();
    mOnGetItemByIndex = std::move(onGetItemByIndexFn);
    if (mListViewInited) Log::Error("LoopListView2.InitListView method can be called only once.");
    ResetListView();
    SetListItemCount(itemTotalCount, true);
}

void LoopView::SetScrollBarListener() {
    // Cleared first, so a list without a bar on its scroll axis ends up with an empty handle.
    mScrollBarClickEventListener = {};
    ScrollRect* scroll = GetScrollRect();
    Scrollbar* bar = mIsVertList ? scroll->verticalScrollbar() : scroll->horizontalScrollbar();
    if (!bar) return;
    ClickEventListener* listener = ClickEventListener::Get(bar->sceneObject());
    mScrollBarClickEventListener = listener;
    // The handlers hold a handle, not a plain pointer, because the listener sits on the scroll
    // bar's object and can outlive the list. Pressing the bar drops the snap data and releasing it
    // asks for a new snap check, much as a drag does.
    const Handle<LoopView> self(this);
    listener->SetPointerUpHandler([self](SceneObject*) {
        if (LoopView* list = self.TryGet()) list->ForceSnapUpdateCheck();
    });
    listener->SetPointerDownHandler([self](SceneObject*) {
        if (LoopView* list = self.TryGet()) list->ClearSnapData();
    });
}

void LoopView::ResetListView() {
    RectTransform* vp = ViewPortTrans();
    RectTransform* container = ContainerTrans();
    if (!vp || !container) return;
    mViewPortRectLocalCorners = vp->GetLocalCorners();
    container->SetLocalPosition(Vector3::zero());
    ForceSnapUpdateCheck();
}

// ---- pools

void LoopView::InitItemPool() {
    RectTransform* container = ContainerTrans();
    // A faulty entry is logged and skipped, and the rest still get their pools. The template's
    // name is the key, so of two templates with one name the first wins.
    for (const ItemPrefabConfData& data : mItemPrefabDataList) {
        SceneObject* prefab = data.mItemPrefab.TryGet();
        if (!prefab) {
            Log::Error("A item prefab is null ");
            continue;
        }
        const std::string& name = prefab->name();
        if (mItemPoolDict.contains(name)) {
            Log::Error("A item prefab with name " + name + " has existed!");
            continue;
        }
        RectTransform* rt = RectTransform::Of(prefab->transform());
        if (!rt) {
            Log::Error("RectTransform component is not found in the prefab " + name);
            continue;
        }
        // The template itself is aligned and given its LoopViewItem before the pool receives it,
        // so views copied from it need no such setup.
        AlignAnchors(rt, mArrangeType);
        AlignPivot(rt, mArrangeType);
        if (!prefab->GetComponent<LoopViewItem>()) prefab->AddComponent<LoopViewItem>();
        auto pool = std::make_unique<ItemPool>();
        pool->Init(prefab, data.mPadding, data.mStartPosOffset, data.mInitCreateCount, container);
        // The dictionary only borrows the pointer; mItemPoolList owns the pool. Moving the
        // unique_ptr leaves the pool at its address, but pool.get() must be read before the move.
        mItemPoolDict.emplace(name, pool.get());
        mItemPoolList.push_back(std::move(pool));
    }
}

ItemPool* LoopView::FindPool(const std::string& name) const {
    const auto it = mItemPoolDict.find(name);
    return it == mItemPoolDict.end() ? nullptr : it->second;
}

void LoopView::RecycleItemTmp(LoopViewItem* item) {
    // Leaves mItemList alone: the caller has to replace or erase the slot, or the same view could
    // be recycled again. A view without a template name or a matching pool is not touched.
    if (!item || item->mItemPrefabName.empty()) return;
    if (ItemPool* pool = FindPool(item->mItemPrefabName)) pool->RecycleItem(item);
}

void LoopView::RecycleAllItem() {
    // TryGet yields null for a view destroyed meanwhile, and RecycleItemTmp skips null.
    for (const Handle<LoopViewItem>& h : mItemList) RecycleItemTmp(h.TryGet());
    mItemList.clear();
}

void LoopView::ClearAllTmpRecycledItem() {
    for (const auto& pool : mItemPoolList) pool->ClearTmpRecycledItem();
}

LoopViewItem* LoopView::NewListViewItem(const std::string& itemPrefabName) {
    ItemPool* pool = FindPool(itemPrefabName);
    if (!pool) return nullptr;
    LoopViewItem* item = pool->GetItem();
    if (!item) return nullptr;
    Transform* t = item->transform();
    // A pooled view may carry the scale, position and rotation of its last use, so its local
    // transform is reset in full. The caller then sets the real position.
    t->SetParent(ContainerTrans(), false);
    t->SetLocalScale(Vector3::one());
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(Quaternion::identity());
    item->mParentListView = this;
    return item;
}

const ItemPrefabConfData* LoopView::GetItemPrefabConfData(const std::string& prefabName) const {
    // Compares the templates' present names. The result points into mItemPrefabDataList and holds
    // only as long as that list is not changed.
    for (const ItemPrefabConfData& data : mItemPrefabDataList) {
        const SceneObject* prefab = data.mItemPrefab.TryGet();
        if (!prefab) {
            Log::Error("A item prefab is null ");
            continue;
        }
        if (prefab->name() == prefabName) return &data;
    }
    return nullptr;
}

// ---- fetching

LoopViewItem* LoopView::GetNewItemByIndex(int index) {
    // Negative entries are possible only without scroll bar support. The upper bound applies to a
    // positive total: with 10 entries, index 10 is refused, while a negative total sets no upper
    // limit.
    if (mSupportScrollBar && index < 0) return nullptr;
    if (mItemTotalCount > 0 && index >= mItemTotalCount) return nullptr;
    if (!mOnGetItemByIndex) return nullptr;
    LoopViewItem* item = mOnGetItemByIndex(*this, index);
    if (!item) return nullptr;
    // Set after the fetch function returns, so script handlers running inside it must use the
    // index they are passed, not the view's own mItemIndex.
    item->mItemIndex = index;
    item->mItemCreatedCheckFrameCount = mListUpdateCheckFrameCount;
    return item;
}

LoopViewItem* LoopView::FetchTemplateMode(int index) {
    if (index < 0) return nullptr;
    if (!onGetItemByIndex) {
        Log::Error("please set action 'onGetItemByIndex' ");
        return nullptr;
    }
    const std::optional<std::string> name = onGetItemByIndex.Call<std::string>(index);
    if (!name) return nullptr;
    LoopViewItem* item = NewListViewItem(*name);
    if (!item) return nullptr;
    // The script handlers may destroy the view, so it is held by a handle and checked again after
    // each of them.
    const Handle<LoopViewItem> alive(item);
    if (!item->mIsInitHandlerCalled) {
        // Set before the call, so the init handler runs once per view even if it triggers another
        // fetch. The update handler runs on each fetch.
        item->mIsInitHandlerCalled = true;
        if (onItemInit) onItemInit.Call(item->transform());
    }
    if (!alive) return nullptr;
    if (onItemUpdate) onItemUpdate.Call(item->transform(), index);
    return alive.TryGet();
}

LoopViewItem* LoopView::FetchScriptTableMode(int index) {
    if (index < 0) return nullptr;
    if (!onGetItemByIndex) {
        Log::Error("please set action 'onGetItemByIndex' ");
        return nullptr;
    }
    const std::optional<std::string> name = onGetItemByIndex.Call<std::string>(index);
    if (!name) return nullptr;
    LoopViewItem* item = NewListViewItem(*name);
    if (!item) return nullptr;
    const Handle<LoopViewItem> alive(item);
    if (!item->mIsInitHandlerCalled) {
        // The number is given once and stays with the view while it is reused, so the script can
        // keep its own record per view. If the view numbered 3 comes to show entry 40, the update
        // handler gets 40 and 3.
        item->mCreateIndex = itemIndex++;
        item->mIsInitHandlerCalled = true;
        if (onLuaItemInit) onLuaItemInit.Call(item->sceneObject(), item->mCreateIndex);
    }
    if (!alive) return nullptr;
    if (onLuaItemUpdate) onLuaItemUpdate.Call(index, item->mCreateIndex);
    return alive.TryGet();
}

void LoopView::SetItemSize(int index, float itemSize, float padding) {
    // The table stores size and gap as one value: size 80 with padding 5 is stored as 85. The
    // table must exist, which RecordSize checks.
    mItemPosMgr->SetItemSize(index, itemSize + padding);
    // Keeps the padding of the highest entry seen so far; the equal case lets that entry renew its
    // own value.
    if (index >= mLastItemIndex) {
        mLastItemIndex = index;
        mLastItemPadding = padding;
    }
}

void LoopView::RecordSize(LoopViewItem* item) {
    // Without scroll bar support SetListItemCount gives the table 0 entries, so there is nothing
    // to record.
    if (mSupportScrollBar && mItemPosMgr) SetItemSize(item->mItemIndex, item->ItemSize(), item->mPadding);
}

// ---- count

void LoopView::SetListItemCount(int itemCount, bool resetPos) {
    if (!ContainerTrans() || !mItemPosMgr) return;
    // An unchanged count ends here, even when resetPos is true.
    if (itemCount == mItemTotalCount) return;
    mCurSnapData.Clear();
    mItemTotalCount = itemCount;
    // A negative count means the list has no fixed length; it switches scroll bar support off, and
    // the table is then given no entries.
    if (mItemTotalCount < 0) mSupportScrollBar = false;
    mItemPosMgr->SetItemMaxCount(mSupportScrollBar ? mItemTotalCount : 0);
    // An empty list has nothing to fetch: its views go back to the pools and both checks for
    // further entries are switched off.
    if (mItemTotalCount == 0) {
        mCurReadyMaxItemIndex = 0;
        mCurReadyMinItemIndex = 0;
        mNeedCheckNextMaxItem = false;
        mNeedCheckNextMinItem = false;
        RecycleAllItem();
        ClearAllTmpRecycledItem();
        UpdateContentSize();
        return;
    }
    mLeftSnapUpdateExtraCount = 1;
    mNeedCheckNextMaxItem = true;
    mNeedCheckNextMinItem = true;
    if (resetPos || mItemList.empty()) {
        MovePanelToItemIndex(0, 0.0f, true);
        return;
    }
    // If the last shown entry still exists, the views stay and only the content size and positions
    // are updated. With entries 5 to 12 shown, a count of 13 keeps them; a count of 10 fails the
    // test, and the list moves to entry 9.
    if (Shown(mItemList.size() - 1)->mItemIndex <= mItemTotalCount - 1) {
        UpdateContentSize();
        UpdateAllShownItemsPos();
        return;
    }
    MovePanelToItemIndex(mItemTotalCount - 1, 0.0f, true);
}

// ---- refresh

void LoopView::RefreshItemByItemIndex(int index) {
    if (mItemList.empty()) return;
    const int first = Shown(0)->mItemIndex;
    if (index < first || index > Shown(mItemList.size() - 1)->mItemIndex) return;
    // Shown entries are consecutive, so the slot is a plain difference: with entry 7 first, entry
    // 9 is in slot 2.
    const std::size_t at = static_cast<std::size_t>(index - first);
    LoopViewItem* old = Shown(at);
    // Read before recycling, because the pool may hand the same view back and NewListViewItem sets
    // its position to zero.
    const Vector3 pos = old->transform()->localPosition();
    RecycleItemTmp(old);
    LoopViewItem* item = GetNewItemByIndex(index);
    if (!item) {
        // The old view is already recycled: rebuild from the front without recycling it again.
        const int count = static_cast<int>(mItemList.size());
        // If the lost view was the first one, its saved position anchors the rebuild. The count
        // was taken before the erase, so the rebuild tries to cover the former range.
        const Vector3 firstPos = at == 0 ? pos : Shown(0)->transform()->localPosition();
        mItemList.erase(mItemList.begin() + static_cast<std::ptrdiff_t>(at));
        RebuildShown(first, count, firstPos);
        return;
    }
    mItemList[at] = item;
    // The scroll axis keeps the old coordinate; the cross axis comes from the new view, since the
    // script may have chosen another template.
    const Vector3 p = mIsVertList ? Vector3(item->mStartPosOffset, pos.y, pos.z) : Vector3(pos.x, item->mStartPosOffset, pos.z);
    item->transform()->SetLocalPosition(p);
    // Finds the view through mItemList, so the slot must already hold the new one.
    OnItemSizeChanged(index);
    ClearAllTmpRecycledItem();
}

void LoopView::RefreshAllShownItem() {
    if (mItemList.empty()) return;
    RefreshAllShownItemWithFirstIndex(Shown(0)->mItemIndex);
}

void LoopView::RefreshAllShownItemWithFirstIndex(int firstItemIndex) {
    if (mItemList.empty()) return;
    RebuildShown(firstItemIndex, static_cast<int>(mItemList.size()), Shown(0)->transform()->localPosition());
}

void LoopView::RebuildShown(int firstItemIndex, int count, const Vector3& pos) {
    RecycleAllItem();
    for (int i = 0; i < count; ++i) {
        LoopViewItem* item = GetNewItemByIndex(firstItemIndex + i);
        // Stopping at the first gap keeps the shown entries consecutive. Asked for 6 views from
        // entry 8 with a total of 10, it shows entries 8 and 9.
        if (!item) break;
        // Each view gets the same scroll axis coordinate here, so the spacing between them has to
        // come from UpdateAllShownItemsPos below.
        PlaceMain(item, mIsVertList ? pos.y : pos.x, pos.z);
        // Sizes are recorded before UpdateContentSize runs, so that the table is current by then.
        RecordSize(item);
        mItemList.emplace_back(item);
    }
    UpdateContentSize();
    UpdateAllShownItemsPos();
    ClearAllTmpRecycledItem();
}

void LoopView::RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, const Vector3& pos) {
    RecycleAllItem();
    LoopViewItem* item = GetNewItemByIndex(firstItemIndex);
    if (!item) {
        // The old views are recycled already, so they are cleared here too, and the list stays
        // empty.
        ClearAllTmpRecycledItem();
        return;
    }
    PlaceMain(item, mIsVertList ? pos.y : pos.x, pos.z);
    RecordSize(item);
    mItemList.emplace_back(item);
    UpdateContentSize();
    UpdateAllShownItemsPos();
    // Only the first view is placed by hand; the rest is left to UpdateListView with the list's
    // own distances.
    UpdateListView(mDistanceForRecycle0, mDistanceForRecycle1, mDistanceForNew0, mDistanceForNew1);
    ClearAllTmpRecycledItem();
}

void LoopView::OnItemSizeChanged(int index) {
    LoopViewItem* item = GetShownItemByItemIndex(index);
    if (!item) return;
    RecordSize(item);
    UpdateContentSize();
    UpdateAllShownItemsPos();
}

void LoopView::OnItemPrefabChanged(const std::string& prefabName) {
    const ItemPrefabConfData* data = GetItemPrefabConfData(prefabName);
    ItemPool* pool = FindPool(prefabName);
    if (!data || !pool) return;
    // Stays -1 when nothing is shown, in which case the pool is rebuilt but no view is fetched.
    int firstIndex = -1;
    Vector3 pos;
    if (!mItemList.empty()) {
        firstIndex = Shown(0)->mItemIndex;
        pos = Shown(0)->transform()->localPosition();
    }
    // The shown views return to their pools before DestroyAllItem, so that mItemList holds none of
    // the views about to be destroyed. Init then reads the template's present settings.
    RecycleAllItem();
    ClearAllTmpRecycledItem();
    pool->DestroyAllItem();
    pool->Init(data->mItemPrefab.TryGet(), data->mPadding, data->mStartPosOffset, data->mInitCreateCount,
               ContainerTrans());
    if (firstIndex >= 0) RefreshAllShownItemWithFirstIndexAndPos(firstIndex, pos);
}

// ---- lookups

LoopViewItem* LoopView::GetShownItemByItemIndex(int index) const {
    if (mItemList.empty()) return nullptr;
    const int first = Shown(0)->mItemIndex;
    if (index < first || index > Shown(mItemList.size() - 1)->mItemIndex) return nullptr;
    return Shown(static_cast<std::size_t>(index - first));
}

LoopViewItem* LoopView::GetShownItemByIndex(int index) const {
    // Here index is a place among the shown views, not an entry number: with entries 20 to 25
    // shown, index 2 gives entry 22.
    if (index < 0 || index >= static_cast<int>(mItemList.size())) return nullptr;
    return Shown(static_cast<std::size_t>(index));
}

LoopViewItem* LoopView::GetShownItemByIndexWithoutCheck(int index) const {
    if (index < 0 || index >= static_cast<int>(mItemList.size()))
        throw std::out_of_range("LoopView.GetShownItemByIndexWithoutCheck: index " + std::to_string(index) +
                                " is outside the " + std::to_string(mItemList.size()) + " shown items");
    return Shown(static_cast<std::size_t>(index));
}

int LoopView::GetIndexInShownItemList(const LoopViewItem* item) const {
    // Null is turned away first, since a destroyed view's handle also yields null and would match
    // it.
    if (!item) return -1;
    for (std::size_t i = 0; i < mItemList.size(); ++i) {
        if (mItemList[i].TryGet() == item) return static_cast<int>(i);
    }
    return -1;
}

void LoopView::DoActionForEachShownItem(const std::function<void(LoopViewItem*)>& action) const {
    if (!action) return;
    // A copy: the action may refresh or recycle views.
    const std::vector<Handle<LoopViewItem>> shown = mItemList;
    for (const Handle<LoopViewItem>& h : shown) {
        // A view destroyed by an earlier action in the same loop is skipped.
        if (LoopViewItem* item = h.TryGet()) action(item);
    }
}

Vector3 LoopView::CornerInViewPort(LoopViewItem* item, ItemCornerEnum corner) {
    // mItemWorldCorners is a shared buffer that each call overwrites, so a corner must be read
    // before the next call. The item must not be null; GetItemCornerPosInViewPort is the checked
    // way in.
    item->CachedRectTransform()->GetWorldCorners(mItemWorldCorners);
    return mViewPortRectTransform->InverseTransformPoint(mItemWorldCorners[static_cast<int>(corner)]);
}

Vector3 LoopView::GetItemCornerPosInViewPort(LoopViewItem* item, ItemCornerEnum corner) {
    if (!item || !ViewPortTrans()) return Vector3::zero();
    return CornerInViewPort(item, corner);
}

float LoopView::GetFullContainItem(const LuaFunction& callback) {
    if (mItemList.empty() || !ContainerTrans()) return 0.0f;
    const float y = ContainerTrans()->anchoredPosition().y;
    const float h = ViewPortHeight();
    const std::vector<Handle<LoopViewItem>> shown = mItemList;
    for (const Handle<LoopViewItem>& handle : shown) {
        LoopViewItem* item = handle.TryGet();
        if (!item || !item->sceneObject()->activeSelf()) continue;
        RectTransform* rt = item->CachedRectTransform();
        // Edges are measured from the viewport's top, with downward negative. With the container
        // at 50, an item at -60 of height 40 has its top at -10 and its bottom at -50; in a
        // viewport 200 high it fits, and the callback gets its entry index and 10. An item at -40
        // has its top at 10 and is left out.
        const float a = y + rt->anchoredPosition().y;
        const float b = a - rt->sizeDelta().y;
        if (a <= 0.0f && b >= -h && a >= -h && b <= 0.0f && callback) callback.Call(item->mItemIndex, -a);
    }
    return y;
}

bool LoopView::GetPlusItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos) {
    // True only says that the table exists: a position that no entry holds also leaves index and
    // itemPos at 0.
    index = 0;
    itemPos = 0.0f;
    if (!mItemPosMgr) return false;
    mItemPosMgr->GetItemIndexAndPosAtGivenPos(pos, index, itemPos);
    return true;
}

// ---- drags

void LoopView::CacheDragPointerEventData(const PointerEventData& eventData) {
    // The record is made on the first drag and reused. Just these four fields are copied, so other
    // fields do not follow the current event.
    if (!mPointerEventData) mPointerEventData = std::make_unique<PointerEventData>(EventSystem::current());
    mPointerEventData->button = eventData.button;
    mPointerEventData->position = eventData.position;
    mPointerEventData->pointerPressRaycast = eventData.pointerPressRaycast;
    mPointerEventData->pointerCurrentRaycast = eventData.pointerCurrentRaycast;
}

void LoopView::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // The flag is set and the snap data dropped before the script callback, which thus sees the
    // drag as running.
    mIsDraging = true;
    CacheDragPointerEventData(eventData);
    mCurSnapData.Clear();
    if (mOnBeginDragAction) mOnBeginDragAction.Call();
}

void LoopView::OnDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    CacheDragPointerEventData(eventData);
    if (mOnDragingAction) mOnDragingAction.Call();
}

void LoopView::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    mIsDraging = false;
    // The cached record is kept for the next drag; only its use ends here.
    if (mOnEndDragAction) mOnEndDragAction.Call();
    // Runs after the drag flag is cleared and the script callback is done, so the snap check
    // starts from the finished drag.
    ForceSnapUpdateCheck();
}

}  // namespace tessary
