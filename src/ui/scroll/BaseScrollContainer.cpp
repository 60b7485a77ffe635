/*
 * Runs a scroll view that creates instances for the cells in its window and recycles them through
 * a pool. Awake and then TryCorrectData must have run before setCellDatas accepts a list. New or
 * changed lists go through Layout and then DisplayPass, which shows and hides cells and calls the
 * bound script functions. Scrolling enters at onScrollChanged, which repeats the pass and may
 * start a glide that aligns a cell. Drags on the wrong axis are handed to the parent container
 * instead.
 */
#include "ui/scroll/BaseScrollContainer.h"

#include <algorithm>
#include <cmath>

#include "assets/SceneObjectPool.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UITweens.h"

namespace tessary {

BaseScrollContainer::BaseScrollContainer() = default;
BaseScrollContainer::~BaseScrollContainer() = default;

void BaseScrollContainer::Awake() {
    // Pooled cells are deactivated while parked; outside a running game cells are made and destroyed.
    if (!Application::Current().isEditor())
        CellGoPool = std::make_unique<SceneObjectPool>(std::string(TypeName()), EPoolStrategy::Active);
    if (BaseScrollContainer* parent = EventBubbleContainerParent.TryGet())
        mBubbleScrollRect = parent->sceneObject()->GetComponent<ScrollRect>();
    mMaskRect = Rect();
    SceneObject* self = sceneObject();
    ScrollRect* scroll = self->GetComponent<ScrollRect>();
    if (!scroll) scroll = self->AddComponent<ScrollRect>();
    ScrollRect_ = scroll;
    mRootRectContentTrasform = RectTransform::Of(transform());
    if (transform()->childCount() > 0) mRectContent = RectTransform::Of(transform()->GetChild(0));
    scroll->SetContent(mRectContent.TryGet());
    scroll->SetElasticity(0.15f);
    mIsCorrectScrolling = false;
    mAvalibleDragDirection = EDragDirection::None;
    CurrentScrollIndexValue = 0.0f;
    mCurrentScrollDir = EScrollDir::None;
    mIsEndDrag = true;
    CurrentMoveToCellIndex = -1;
    mMaxCorrectToCellIndex = -1;
    // Both lists run parallel to SourcePrefabList. A missing prefab still gets an entry, with zero
    // size and id 0, so that later indexes do not shift.
    mTemplateSizes.clear();
    mTemplateIds.clear();
    for (const Handle<SceneObject>& prefab : SourcePrefabList) {
        SceneObject* p = prefab.TryGet();
        RectTransform* rt = p ? RectTransform::Of(p->transform()) : nullptr;
        mTemplateSizes.push_back(rt ? rt->rect().size() : Vector2());
        mTemplateIds.push_back(p ? p->GetInstanceID() : 0);
    }
    SetupAnchor();
    if (RectTransform* content = mRectContent.TryGet()) {
        // Pivot and both anchors share one point, so the size delta set later is the content's
        // real size and its anchored position is the offset from that point.
        content->SetPivot(mScrollAnchorPosition);
        content->SetAnchorMin(mScrollAnchorPosition);
        content->SetAnchorMax(mScrollAnchorPosition);
        content->SetAnchoredPosition(Vector2());
    }
    mIsAwakeComplete = true;
    updateScrollable();
}

void BaseScrollContainer::Start() {
    // mListening keeps a repeated Start from adding a second listener. The listener holds a handle
    // instead of this, so an event arriving after destruction does nothing.
    if (ScrollRect* scroll = ScrollRect_.TryGet(); scroll && !mListening) {
        mListening = true;
        const Handle<BaseScrollContainer> self(this);
        scroll->onValueChanged.AddListener([self](Vector2) {
            if (BaseScrollContainer* c = self.TryGet()) c->onScrollChanged();
        });
    }
    TryCorrectData();
}

// A drag handed to the parent may be cut off by disabling; without this reset, OnDrag would go on
// forwarding.
void BaseScrollContainer::OnEnable() { mIsDistaching = false; }

void BaseScrollContainer::OnDestroy() {
    // Instances torn down with the scene are dropped, not parked.
    if (mCellDatas)
        for (const auto& cell : *mCellDatas) {
            // Cells are cleared while the pool and the delegates still exist, so living instances
            // are parked and reported as hidden. Those already being destroyed just lose their
            // handle.
            SceneObject* go = cell->CellGO.TryGet();
            if (go && !go->IsBeingDestroyed() && !go->IsPendingDestroy()) ClearCell(*cell);
            cell->CellGO = {};
        }
    mCellDatas.reset();
    mCellMoveToTweener.Kill(false);
    if (CellGoPool) CellGoPool->clearAll();
    CellGoPool.reset();
    unbindContainerCallBack();
}

void BaseScrollContainer::bindContainerCallBack(LuaFunction onshow, LuaFunction onhide,
                                                LuaFunction onvisiblescroll, LuaFunction onmoveto) {
    // Arguments passed on later are: show and hide get (cell index, instance), visible scroll gets
    // (cell index, instance, scroll index, centre offset), and move-to gets (cell index, instance
    // or null).
    mOnShowDelegate = std::move(onshow);
    mOnHideDelegate = std::move(onhide);
    mOnVisibleScrollDelegate = std::move(onvisiblescroll);
    mMoveToIndexDelegate = std::move(onmoveto);
}

void BaseScrollContainer::unbindContainerCallBack() {
    mOnShowDelegate = {};
    mOnHideDelegate = {};
    mOnVisibleScrollDelegate = {};
    mMoveToIndexDelegate = {};
}

Vector2 BaseScrollContainer::ContainerSize() const {
    const RectTransform* root = mRootRectContentTrasform.TryGet();
    return root ? root->rect().size() : Vector2();
}

void BaseScrollContainer::TryCorrectData() {
    // Start calls this, and so does setCellDatas when data arrives between Awake and Start. The
    // first successful call fixes the window's width and height; later calls return here.
    if (mIsCorrectDataComplete) return;
    if (!mIsAwakeComplete) {
        Log::Error("未执行Awake不允许执行数据矫正!");
        return;
    }
    const Vector2 size = ContainerSize();
    if (RectTransform* content = mRectContent.TryGet()) content->SetSizeDelta(size);
    mMaskRect.width = size.x;
    mMaskRect.height = size.y;
    mIsCorrectDataComplete = true;
    ComputeCenterOffset();
}

// ---- cell descriptions

std::shared_ptr<CellData> BaseScrollContainer::createNormalCellData(int templateIndex, std::optional<Vector2> size) {
    // The template lists are filled in Awake, so an index is refused before that.
    const int count = static_cast<int>(mTemplateSizes.size());
    if (templateIndex < 0 || templateIndex >= count) {
        Log::ErrorF("容器:{0}单元格数据总数量:{1},预制件索引:{2}超出范围!", sceneObject()->name(), count, templateIndex);
        return nullptr;
    }
    auto cell = std::make_shared<CellData>();
    cell->CellPrefabIndex = templateIndex;
    cell->mOwnerContainer = this;
    cell->mCellSize = size ? *size : mTemplateSizes[templateIndex];
    return cell;
}

std::optional<CellDataList> BaseScrollContainer::createNormalCellDataList(
    const std::vector<int>& indexes, const std::optional<std::vector<Vector2>>& sizes) {
    // One bad index rejects the whole list. Sizes may be shorter than indexes: with three indexes
    // and two sizes, the third cell takes its prefab's own size.
    CellDataList list;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        std::optional<Vector2> size;
        if (sizes && i < sizes->size()) size = (*sizes)[i];
        auto cell = createNormalCellData(indexes[i], size);
        if (!cell) return std::nullopt;
        list.push_back(std::move(cell));
    }
    return list;
}

std::optional<CellDataList> BaseScrollContainer::createNormalCellDataListWithCount(
    int count, const std::optional<std::vector<Vector2>>& sizes) {
    if (mTemplateSizes.empty()) {
        Log::ErrorF("容器:{0}预制件总数量:{1}不能为0!", sceneObject()->name(), 0);
        return std::nullopt;
    }
    // The cells use prefab 0, and a negative count is treated as zero, which gives a valid empty
    // list.
    return createNormalCellDataList(std::vector<int>(static_cast<std::size_t>(std::max(count, 0)), 0), sizes);
}

void BaseScrollContainer::setCellDatasByCellCount(int count, std::optional<Vector2> position) {
    // If the list cannot be built, the cells now on display are left untouched.
    if (auto list = createNormalCellDataListWithCount(count, std::nullopt)) setCellDatas(std::move(*list), position);
}

void BaseScrollContainer::setCellDatasByDataList(const std::vector<int>& indexes,
                                                 std::optional<std::vector<Vector2>> sizes,
                                                 std::optional<Vector2> position) {
    if (auto list = createNormalCellDataList(indexes, sizes)) setCellDatas(std::move(*list), position);
}

void BaseScrollContainer::setCellDatas(CellDataList cells, std::optional<Vector2> position) {
    if (!mIsCorrectDataComplete) TryCorrectData();
    if (!mIsCorrectDataComplete) {
        Log::Error("组件:" + sceneObject()->name() + "未完成矫正数据，不允许设置数据，请在Start里执行初始化流程!");
        DisplayPass(false);
        return;
    }
    // The old cells go first, so their hide callbacks still carry the old indexes and their
    // instances are back in the pool before the new cells ask for some.
    clearCellDatas();
    // Later loops dereference cells without a check, so nulls must not get into the list.
    std::erase(cells, nullptr);
    // Ownership is set after the clear because the caller may hand in cells that have just been
    // through Reset; DisplayPass skips cells owned by another container.
    for (const auto& cell : cells) cell->mOwnerContainer = this;
    mCellDatas = std::move(cells);
    Layout(position, false);
    UpdateMaxCorrectIndex();
    checkCellPostionCorrect(EScrollDir::None, true, false);
    DisplayPass(false);
}

Vector2 BaseScrollContainer::clearCellDatas() {
    if (!mCellDatas) {
        mMaxCorrectToCellIndex = -1;
        return getScrollNormalizedPosition();
    }
    forceScrollStop();
    // Read after scrolling has stopped and before the content is laid out empty. The caller can
    // pass the result back to setCellDatas to restore the place.
    const Vector2 position = getScrollNormalizedPosition();
    for (const auto& cell : *mCellDatas) {
        // HideCell needs the cell's index and prefab index, so it has to run before Reset.
        ClearCell(*cell);
        cell->Reset();
    }
    mCellDatas.reset();
    Layout(std::nullopt, false);
    mMaxCorrectToCellIndex = -1;
    return position;
}

bool BaseScrollContainer::addCellDataWithIndex(std::shared_ptr<CellData> cell, int index) {
    if (!cell) return false;
    return addCellDataListWithIndex({std::move(cell)}, index);
}

bool BaseScrollContainer::addCellDataListWithIndex(const CellDataList& cells, int index) {
    const int n = getCellTotalCount();
    // An index equal to the count appends: with 5 cells, 0 to 5 are valid here, while removal
    // accepts 0 to 4.
    if (index < 0 || index > n) {
        Log::ErrorF(cells.size() == 1 ? "无效的索引位置:{0},有效范围0-{1},添加单元格失败!"
                                      : "无效的索引位置:{0},有效范围0-{1},添加单元格列表失败!",
                    index, n);
        return false;
    }
    forceScrollStop();
    // Adding works without an earlier setCellDatas; the first call creates the list.
    if (!mCellDatas) mCellDatas.emplace();
    CellDataList added;
    for (const auto& cell : cells)
        if (cell) {
            cell->mOwnerContainer = this;
            added.push_back(cell);
        }
    mCellDatas->insert(mCellDatas->begin() + index, added.begin(), added.end());
    forceUpdateDisplay(false);
    return true;
}

bool BaseScrollContainer::addCellDataToEnd(std::shared_ptr<CellData> cell) {
    return addCellDataWithIndex(std::move(cell), getCellTotalCount());
}

bool BaseScrollContainer::removeCellWithIndex(int index) {
    if (!mCellDatas) {
        Log::ErrorF("当前没有有效的单元格数据,删除单元格索引:{0}失败!", index);
        return false;
    }
    const int n = getCellTotalCount();
    if (index < 0 || index >= n) {
        Log::ErrorF("无效的索引位置:{0},有效范围0-{1},删除单元格失败!", index, n - 1);
        return false;
    }
    forceScrollStop();
    // The instance is given back while the cell is still in the list, since after the erase no
    // later pass would reach it.
    ClearCell(*(*mCellDatas)[index]);
    (*mCellDatas)[index]->Reset();
    mCellDatas->erase(mCellDatas->begin() + index);
    forceUpdateDisplay(false);
    return true;
}

std::shared_ptr<CellData> BaseScrollContainer::getCellDataWithIndex(int index) const {
    // This also covers the case of no list, where the count is 0.
    if (index < 0 || index >= getCellTotalCount()) return nullptr;
    return (*mCellDatas)[index];
}

Vector2 BaseScrollContainer::getScrollNormalizedPosition() const {
    ScrollRect* scroll = ScrollRect_.TryGet();
    return scroll ? scroll->normalizedPosition() : Vector2();
}

Vector2 BaseScrollContainer::getSize() const {
    const RectTransform* content = mRectContent.TryGet();
    return content ? content->rect().size() : Vector2();
}

// ---- display

void BaseScrollContainer::forceUpdateDisplay(bool keepRectContentPos) {
    // The normalized position is carried over, not the pixel offset, so the content may move when
    // its length changes.
    Layout(getScrollNormalizedPosition(), keepRectContentPos);
    UpdateMaxCorrectIndex();
    DisplayPass(true);
    forceScrollStop();
}

void BaseScrollContainer::forceScrollStop() {
    if (ScrollRect* scroll = ScrollRect_.TryGet()) scroll->StopMovement();
    // Alignment is requested before the kill, so a glide started here is ended by the next line
    // too and does not outlive the call.
    checkCellPostionCorrect(EScrollDir::None, true, false);
    if (mCellMoveToTweener.IsActive()) mCellMoveToTweener.Kill(true);
}

void BaseScrollContainer::refreshShowCellDisplay() {
    if (!mCellDatas) return;
    // The show callback runs again on instances already shown, so scripts must accept repeated
    // calls for the same instance.
    for (const auto& cell : *mCellDatas)
        if (cell->isVisible() && cell->CellGO.TryGet()) mOnShowDelegate.Call(cell->CellIndex, cell->CellGO.TryGet());
}

void BaseScrollContainer::ApplyGeometry(CellData& cell) const {
    RectTransform* rt = cell.CellGORectTransform();
    if (!rt) return;
    // Anchors and pivot go first because size and position are measured against them. The five
    // values are written together, as a pooled instance may carry another cell's geometry.
    rt->SetAnchorMin(cell.AnchorMin);
    rt->SetAnchorMax(cell.AnchorMax);
    rt->SetPivot(cell.Pivot);
    rt->SetSizeDelta(cell.mCellSize);
    rt->SetAnchoredPosition(cell.mRectPos);
}

void BaseScrollContainer::ShowCell(CellData& cell) {
    if (cell.CellGO.TryGet()) {
        Log::ErrorF("单元格索引:{0}实例对象不为空,不应该进入这里!", cell.CellIndex);
        return;
    }
    if (cell.CellPrefabIndex < 0 || cell.CellPrefabIndex >= static_cast<int>(SourcePrefabList.size())) return;
    SceneObject* prefab = SourcePrefabList[cell.CellPrefabIndex].TryGet();
    if (!prefab) return;
    SceneObject* instance = CellGoPool ? CellGoPool->pop(prefab) : sceneObject()->world()->Instantiate(*prefab);
    if (!instance) return;
    instance->transform()->SetParent(mRectContent.TryGet(), false);
    // The handle is stored and the geometry applied before activation and the callback, so scripts
    // meet a cell that is already in place.
    cell.CellGO = instance;
    ApplyGeometry(cell);
    instance->SetActive(true);
    mOnShowDelegate.Call(cell.CellIndex, instance);
}

void BaseScrollContainer::HideCell(CellData& cell) {
    SceneObject* instance = cell.CellGO.TryGet();
    if (!instance) return;
    // Id 0 marks a missing prefab; such an instance has no pool key and is destroyed instead of
    // parked.
    const int id = cell.CellPrefabIndex >= 0 && cell.CellPrefabIndex < static_cast<int>(mTemplateIds.size())
                       ? mTemplateIds[cell.CellPrefabIndex]
                       : 0;
    if (CellGoPool && id != 0)
        CellGoPool->push(id, instance);
    else
        instance->world()->Destroy(instance);
    mOnHideDelegate.Call(cell.CellIndex, instance);
    // Cleared last, so the cell still refers to its instance during the hide callback.
    cell.CellGO = {};
}

void BaseScrollContainer::ClearCell(CellData& cell) {
    if (cell.isVisible() || cell.CellGO.TryGet()) HideCell(cell);
}

int BaseScrollContainer::MeasureWindowOrder() const {
    // Returns 1 when the cells run forwards along the scroll axis, -1 when backwards and 0 when
    // mixed. Both edges must keep the order, since CandidateRange searches on both: spans 0-300
    // and 50-100 start in order but end out of order, giving 0. Equal edges, as in a grid row,
    // break neither order.
    const int n = getCellTotalCount();
    if (n < 2) return 1;
    const bool vertical = IsVerticalAxis();
    bool ascending = true, descending = true;
    for (int i = 1; i < n && (ascending || descending); ++i) {
        const Rect& a = (*mCellDatas)[i - 1]->CellRect;
        const Rect& b = (*mCellDatas)[i]->CellRect;
        const float a0 = vertical ? a.yMin() : a.xMin(), a1 = vertical ? a.yMax() : a.xMax();
        const float b0 = vertical ? b.yMin() : b.xMin(), b1 = vertical ? b.yMax() : b.xMax();
        if (b0 < a0 || b1 < a1) ascending = false;
        if (b0 > a0 || b1 > a1) descending = false;
    }
    return ascending ? 1 : descending ? -1 : 0;
}

void BaseScrollContainer::CandidateRange(int& first, int& last) const {
    const int n = getCellTotalCount();
    first = 0;
    last = n - 1;
    // Without a usable order the whole list remains the range. The result can be empty, with first
    // greater than last, and callers have to clamp it.
    if (n == 0 || mWindowOrder == 0) return;
    const bool vertical = IsVerticalAxis();
    const float m0 = vertical ? mMaskRect.yMin() : mMaskRect.xMin();
    const float m1 = vertical ? mMaskRect.yMax() : mMaskRect.xMax();
    const auto lo = [&](int i) { const Rect& r = (*mCellDatas)[i]->CellRect; return vertical ? r.yMin() : r.xMin(); };
    const auto hi = [&](int i) { const Rect& r = (*mCellDatas)[i]->CellRect; return vertical ? r.yMax() : r.xMax(); };
    // First index for which pred turns true, pred being monotonic (false... true...).
    const auto search = [n](const auto& pred) {
        // Returns n when the predicate is false throughout.
        int a = 0, b = n;
        while (a < b) {
            const int mid = a + (b - a) / 2;
            if (pred(mid)) b = mid; else a = mid + 1;
        }
        return a;
    };
    if (mWindowOrder > 0) {
        // Ten cells of length 100 and a window from 250 to 550: cell 2 is the first to end after
        // 250 and cell 6 the first to start at or after 550, so the range is 2 to 5. A cell that
        // merely touches the window's edge is left out.
        first = search([&](int i) { return hi(i) > m0; });
        last = search([&](int i) { return lo(i) >= m1; }) - 1;
    } else {
        // With backward order the edges swap roles: the far edge of the window finds the first
        // cell, the near edge the last.
        first = search([&](int i) { return lo(i) < m1; });
        last = search([&](int i) { return hi(i) <= m0; }) - 1;
    }
}

void BaseScrollContainer::DisplayPass(bool refreshSizes) {
    UpdateWindowPosition();
    if (!mCellDatas) return;
    const int n = getCellTotalCount();
    int from = 0, to = n - 1;
    // After a layout the positions are new, so the whole list is walked once and its order
    // measured again for the quicker passes that follow.
    if (mFullPassPending || refreshSizes) {
        mWindowOrder = MeasureWindowOrder();
        mFullPassPending = false;
    } else {
        CandidateRange(from, to);
        // The range shown last time is joined in so that cells left behind by a jump get hidden:
        // from 2-5 to 40-43 the pass walks 2 to 43. After a pass that showed nothing, first
        // exceeds last and there is nothing to join.
        if (mShownFirst <= mShownLast) {
            from = std::min(from, mShownFirst);
            to = std::max(to, mShownLast);
        }
        from = std::max(from, 0);
        to = std::min(to, n - 1);
    }
    // Callbacks may change the cell list: walk a copy (a reused buffer; a nested pass makes its own).
    CellDataList cells = std::move(mPassScratch);
    cells.clear();
    if (from <= to) cells.assign(mCellDatas->begin() + from, mCellDatas->begin() + to + 1);
    int shownFirst = n, shownLast = -1;
    for (const auto& cell : cells) {
        // An earlier callback in this pass may have taken the cell out of this container.
        if (cell->mOwnerContainer != this) continue;
        if (cell->isVisible()) {
            if (cell->CellGO.TryGet()) {
                // Shown cells keep their instance through a new layout, so their geometry has to
                // be written again.
                if (refreshSizes) ApplyGeometry(*cell);
            } else {
                ShowCell(*cell);
            }
            // Called on each pass for a visible cell, not just when it appears, which lets scripts
            // scale or fade by distance from the centre. The instance is null if ShowCell could
            // not make one.
            mOnVisibleScrollDelegate.Call(cell->CellIndex, cell->CellGO.TryGet(), CurrentScrollIndexValue,
                                          CellCenterOffset(*cell));
        } else if (cell->CellGO.TryGet()) {
            HideCell(*cell);
        }
        if (cell->CellGO.TryGet()) {
            shownFirst = std::min(shownFirst, cell->CellIndex);
            shownLast = std::max(shownLast, cell->CellIndex);
        }
    }
    cells.clear();
    // A nested pass may have left its own buffer here; the larger of the two is kept.
    if (mPassScratch.capacity() < cells.capacity()) mPassScratch = std::move(cells);
    // A pass that the callbacks re-entered with a new layout leaves the range to the next full pass.
    if (!mFullPassPending) {
        mShownFirst = shownFirst;
        mShownLast = shownLast;
    }
}

// ---- scrolling

void BaseScrollContainer::onScrollChanged() {
    if (getCellTotalCount() == 0) return;
    // Updated before the pass, which hands this value to the visible-scroll callback. Alignment
    // comes last and here needs both a low velocity and a known direction.
    CurrentScrollIndexValue = ComputeScrollIndex();
    DisplayPass(false);
    checkCellPostionCorrect(mCurrentScrollDir, false, true);
}

float BaseScrollContainer::AxisVelocity() const {
    ScrollRect* scroll = ScrollRect_.TryGet();
    if (!scroll) return 0.0f;
    return IsVerticalAxis() ? scroll->velocity().y : scroll->velocity().x;
}

float BaseScrollContainer::Fraction(float distance, float length) {
    return std::fabs(length) < 1e-6f ? 0.0f : distance / length;
}

void BaseScrollContainer::SetCellGeometry(CellData& cell, Vector2 pos, Vector2 window, int index) {
    cell.AnchorMin = cell.AnchorMax = cell.Pivot = mScrollAnchorPosition;
    cell.CellIndex = index;
    // A cell with prefab index -1 gets its number and anchors but keeps its former rectangles.
    if (cell.CellPrefabIndex == -1) return;
    cell.mRectPos = pos;
    cell.mRectAbsPos = Vector2(std::fabs(pos.x), std::fabs(pos.y));
    cell.CellRect = Rect(window.x, window.y, cell.mCellSize.x, cell.mCellSize.y);
}

void BaseScrollContainer::SizeAndPlaceContent(float needed, std::optional<Vector2> position, bool keepContent) {
    // Cell order and shown range are stale from here on, so the next DisplayPass walks the full
    // list.
    mFullPassPending = true;
    RectTransform* content = mRectContent.TryGet();
    const Vector2 size = ContainerSize();
    const bool vertical = IsVerticalAxis();
    const float own = vertical ? size.y : size.x;
    Vector2 contentSize = size;
    // The content is at least as long as the container, so the scroll distance below cannot be
    // negative.
    if (own < needed) (vertical ? contentSize.y : contentSize.x) = needed;
    if (content) content->SetSizeDelta(contentSize);
    mAvalibleScrollDistance = (vertical ? contentSize.y : contentSize.x) - own;
    const float d = mAvalibleScrollDistance;
    if (!keepContent && content) {
        const bool reversed = IsReversed();
        // Without a position the content starts at its first cell: 1 for vertical and reversed
        // horizontal, 0 for the other two.
        float p = position ? (vertical ? position->y : position->x) : (vertical != reversed ? 1.0f : 0.0f);
        p = std::clamp(p, 0.0f, 1.0f);
        Vector2 anchored = content->anchoredPosition();
        if (vertical) {
            // With 400 to scroll and p = 0.25, the content sits at 300, or at -100 when reversed.
            // The window offset is 300 in both cases, as it is measured from the same end.
            anchored.y = reversed ? -d * p : d * (1.0f - p);
            mMaskRect.y = (1.0f - p) * d;
        } else {
            anchored.x = reversed ? d * (1.0f - p) : -d * p;
            mMaskRect.x = p * d;
        }
        content->SetAnchoredPosition(anchored);
    }
}

void BaseScrollContainer::updateScrollable() {
    ScrollRect* scroll = ScrollRect_.TryGet();
    if (!scroll) return;
    const bool vertical = IsVerticalAxis();
    if (vertical) scroll->SetHorizontal(false); else scroll->SetVertical(false);
    const bool was = vertical ? scroll->vertical() : scroll->horizontal();
    bool on = IsAllowedScroll && (std::fabs(mAvalibleScrollDistance) > 1e-4f || IsAllowedInsideScroll);
    // When scrolling is switched off, the content first returns to its start; otherwise it would
    // be stuck wherever it had been scrolled to.
    if (!on && was) {
        const float start = vertical != IsReversed() ? 1.0f : 0.0f;
        if (vertical) scroll->SetVerticalNormalizedPosition(start);
        else scroll->SetHorizontalNormalizedPosition(start);
    }
    if (vertical) scroll->SetVertical(on); else scroll->SetHorizontal(on);
}

void BaseScrollContainer::changeScrollable(bool scrollable) {
    // The axis is set directly, without the distance test of updateScrollable. The stored flag
    // takes part in that test the next time it runs.
    IsAllowedScroll = scrollable;
    if (ScrollRect* scroll = ScrollRect_.TryGet()) {
        if (IsVerticalAxis()) scroll->SetVertical(scrollable); else scroll->SetHorizontal(scrollable);
    }
}

int BaseScrollContainer::LimitMoveIndex(int index) const {
    // A limit of -1 means none is known. With a limit of 7, a request for cell 9 moves to cell 7,
    // and the move-to callback reports 7.
    if (!CorrectCellPostionSwitch || mMaxCorrectToCellIndex < 0) return index;
    return std::clamp(index, 0, mMaxCorrectToCellIndex);
}

int BaseScrollContainer::AlignmentTarget(int rounded, bool) const {
    // Needs at least one cell, since the upper bound would otherwise be -1;
    // checkCellPostionCorrect returns earlier on an empty list. Overscroll can give -1 here, which
    // becomes 0.
    return std::clamp(rounded, 0, getCellTotalCount() - 1);
}

bool BaseScrollContainer::moveToIndex(int index, float moveTime, Ease ease) {
    // A running move is dropped even when the new index is then refused.
    mCellMoveToTweener.Kill(false);
    if (index < 0 || index >= getCellTotalCount()) return false;
    const int target = LimitMoveIndex(index);
    CurrentMoveToCellIndex = target;
    RectTransform* content = mRectContent.TryGet();
    if (!content) return false;
    const float end = MoveEndValue(*(*mCellDatas)[target]);
    const bool vertical = IsVerticalAxis();
    if (moveTime != 0.0f) {
        const Handle<BaseScrollContainer> self(this);
        mCellMoveToTweener = vertical ? TweenAnchorPosY(content, end, moveTime) : TweenAnchorPosX(content, end, moveTime);
        mCellMoveToTweener.SetEase(ease != Ease::Unset ? ease : EaseType).OnComplete([self] {
            if (BaseScrollContainer* c = self.TryGet()) c->OnMoveToComlete();
        });
        return true;
    }
    Vector2 anchored = content->anchoredPosition();
    (vertical ? anchored.y : anchored.x) = end;
    content->SetAnchoredPosition(anchored);
    // A move without duration finishes before this method returns. The display pass runs first, so
    // the target cell can have its instance by the time the completion callback receives it.
    onScrollChanged();
    OnMoveToComlete();
    return true;
}

void BaseScrollContainer::OnMoveToComlete() {
    mIsCorrectScrolling = false;
    mCurrentScrollDir = EScrollDir::None;
    if (ScrollRect* scroll = ScrollRect_.TryGet()) scroll->StopMovement();
    // The target is copied and the move state cleared before the callback, so a script may start
    // another move from there without having it overwritten.
    const int target = CurrentMoveToCellIndex;
    mCellMoveToTweener = Tweener();
    CurrentMoveToCellIndex = -1;
    SceneObject* instance = nullptr;
    if (auto cell = getCellDataWithIndex(target)) instance = cell->CellGO.TryGet();
    mMoveToIndexDelegate.Call(target, instance);
}

void BaseScrollContainer::StartAlignmentGlide(int index) {
    // Set before moving: with a zero CorrectCellTime, moveToIndex comes back through
    // onScrollChanged, and this flag stops it from starting another glide inside this one.
    mIsCorrectScrolling = true;
    if (ScrollRect* scroll = ScrollRect_.TryGet()) scroll->StopMovement();
    moveToIndex(index, CorrectCellTime, Ease::Unset);
    mCurrentScrollDir = EScrollDir::None;
}

bool BaseScrollContainer::checkCellPostionCorrect(EScrollDir dir, bool ignoreThreshold, bool requireDir) {
    // No alignment while a finger still drags.
    if (!CorrectCellPostionSwitch || !mIsEndDrag) return false;
    if (!ignoreThreshold && std::fabs(AxisVelocity()) > CorrectVelocityThredHold) return false;
    if (mIsCorrectScrolling) return false;
    const bool vertical = IsVerticalAxis();
    const bool axisDir = vertical ? (dir == EScrollDir::ScrollUp || dir == EScrollDir::ScrollDown)
                                  : (dir == EScrollDir::ScrollLeft || dir == EScrollDir::ScrollRight);
    if (requireDir && !axisDir) return false;
    const int n = getCellTotalCount();
    if (n == 0) return false;
    int a = 0;
    if (!axisDir) {
        // Without a direction on the scroll axis the nearest cell wins: 2.4 gives 2 and 2.5 gives
        // 3.
        a = static_cast<int>(std::lround(CurrentScrollIndexValue));
    } else {
        // With a direction the glide goes on the way the drag went: at 2.3, scrolling up on a
        // vertical list goes to 3 and down to 2. A reversed list swaps the two.
        const bool up = vertical ? (dir == EScrollDir::ScrollUp) != IsReversed()
                                 : (dir == EScrollDir::ScrollLeft) != IsReversed();
        a = static_cast<int>(up ? std::ceil(CurrentScrollIndexValue) : std::floor(CurrentScrollIndexValue));
    }
    StartAlignmentGlide(AlignmentTarget(a, axisDir));
    return true;
}

// ---- drags

bool BaseScrollContainer::PassesToParent(Vector2 delta) const {
    if (!mBubbleScrollRect.TryGet()) return false;
    if (!IsAllowedScroll || mAvalibleDragDirection == EDragDirection::None) return true;
    // Moves no longer than 0.6 are too short to tell a direction, so the drag stays here.
    if (delta.sqrMagnitude() <= 0.36f) return false;
    const bool horizontalMove = std::fabs(delta.x) > std::fabs(delta.y);
    // A horizontal container gives away a move of (3, 8) and keeps (8, 3). Equal parts count as
    // vertical.
    return mAvalibleDragDirection == EDragDirection::Horizontal ? !horizontalMove : horizontalMove;
}

void BaseScrollContainer::OnBeginDrag(PointerEventData& eventData) {
    if (PassesToParent(eventData.delta)) {
        // The choice is made once, at the start of the drag. The own scroll view stays disabled
        // until OnEndDrag so that it does not move along with the parent's.
        if (ScrollRect* own = ScrollRect_.TryGet()) own->SetEnabled(false);
        mIsDistaching = true;
        if (BaseScrollContainer* parent = EventBubbleContainerParent.TryGet()) parent->OnBeginDrag(eventData);
        if (ScrollRect* parentScroll = mBubbleScrollRect.TryGet()) parentScroll->OnBeginDrag(eventData);
        return;
    }
    mIsDistaching = false;
    // If automatic moves may not be interrupted, the running tween goes on and the drag is not
    // recorded as open.
    if (IsAutoScrollInteruptable) {
        mCellMoveToTweener.Kill(false);
        mIsEndDrag = false;
        // The glide has just been killed; a flag left set would make checkCellPostionCorrect
        // refuse later alignments.
        if (CorrectCellPostionSwitch) mIsCorrectScrolling = false;
    }
}

void BaseScrollContainer::OnDrag(PointerEventData& eventData) {
    if (mIsDistaching) {
        BaseScrollContainer* parent = EventBubbleContainerParent.TryGet();
        if (parent) {
            parent->OnDrag(eventData);
        }
        if (ScrollRect* parentScroll = mBubbleScrollRect.TryGet()) parentScroll->OnDrag(eventData);
        return;
    }
    // The direction noted here decides later which neighbour the alignment picks.
    UpdateScrollDirection(eventData.delta);
}

void BaseScrollContainer::OnEndDrag(PointerEventData& eventData) {
    if (mIsDistaching) {
        mIsDistaching = false;
        if (BaseScrollContainer* parent = EventBubbleContainerParent.TryGet()) parent->OnEndDrag(eventData);
        if (ScrollRect* parentScroll = mBubbleScrollRect.TryGet()) parentScroll->OnEndDrag(eventData);
        // Undoes the disabling in OnBeginDrag, after the parent has received the end of the drag.
        if (ScrollRect* own = ScrollRect_.TryGet()) own->SetEnabled(true);
        return;
    }
    // Must be set before onScrollChanged, whose alignment check refuses to run during a drag. The
    // direct call also covers a release at rest, when no further scroll event may follow.
    mIsEndDrag = true;
    onScrollChanged();
}

// Gives alignment another chance on the same terms as a scroll event: slow enough and with a known
// direction.
void BaseScrollContainer::OnPointerExit(PointerEventData&) { checkCellPostionCorrect(mCurrentScrollDir, false, true); }

}  // namespace tessary
