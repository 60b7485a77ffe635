/*
 * Shows a long list by keeping cells only for the items that cover the viewport. UpdateItems is
 * the core: it drops cells outside the visible span, seeds one if none is left, then grows the run
 * at both ends through AddCell, which fetches, fills, measures and places a cell. mCells is one
 * unbroken run of items beginning at mStart, and the position table holds each item's length
 * including spacing. Positions are distances from the start edge; only ScrollPos, SetScrollPos and
 * PlaceCell turn them into signed coordinates.
 */
#include "ui/scroll/LoopScrollRect.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/looplist/ItemPosMgr.h"

namespace tessary {

// By default there is no cell, which makes AddCell fail and ends the filling loop.
SceneObject* LoopScrollCellSource::GetObject(int) { return nullptr; }
// Without an override a returned cell is destroyed; a source that wants to reuse cells overrides
// this.
void LoopScrollCellSource::ReturnObject(Transform* cell) {
    if (cell) cell->sceneObject()->world()->Destroy(cell->sceneObject());
}
void LoopScrollCellSource::ProvideData(Transform*, int) {}

// Constructor and destructor are defined here because mPositions is a unique_ptr to ItemPosMgr,
// which the header only declares.
LoopScrollRect::LoopScrollRect() = default;
LoopScrollRect::~LoopScrollRect() = default;

ItemPosMgr& LoopScrollRect::Positions() {
    // The default length and spacing are passed only when the table is created, while the item
    // count is brought in line with totalCount on each call. A negative totalCount counts as zero.
    if (!mPositions) mPositions = std::make_unique<ItemPosMgr>(defaultCellSize + spacing);
    const int count = std::max(totalCount, 0);
    if (mPositions->itemCount() != count) mPositions->SetItemMaxCount(count);
    return *mPositions;
}

void LoopScrollRect::Awake() {
    ScrollRect* scroll = sceneObject()->GetComponent<ScrollRect>();
    if (!scroll) scroll = sceneObject()->AddComponent<ScrollRect>();
    mScrollRect = scroll;
    // Exactly one axis must be on: horizontal wins when both are, vertical is chosen when neither
    // is.
    if (scroll->horizontal() && scroll->vertical()) scroll->SetVertical(false);
    if (!scroll->horizontal() && !scroll->vertical()) scroll->SetVertical(true);
    if (RectTransform* c = content()) {
        // Pinning anchors and pivot to the start corner makes the content's anchored position
        // equal to the scrolled distance apart from its sign, which ScrollPos relies on.
        const Vector2 corner = horizontal() ? (reverseDirection ? Vector2(1, 1) : Vector2(0, 1))
                                            : (reverseDirection ? Vector2(0, 0) : Vector2(0, 1));
        c->SetAnchorMin(corner);
        c->SetAnchorMax(corner);
        c->SetPivot(corner);
        c->SetAnchoredPosition(Vector2());
    }
    // The scroll view keeps this listener, so it holds a handle instead of a raw pointer and does
    // nothing once the list is gone.
    const Handle<LoopScrollRect> self(this);
    scroll->onValueChanged.AddListener([self](Vector2) {
        if (LoopScrollRect* list = self.TryGet()) list->UpdateItems();
    });
}

void LoopScrollRect::OnDestroy() {
    // Cells still shown are destroyed with the content; the sources keep only what they pooled.
    mCells.clear();
}

bool LoopScrollRect::horizontal() const {
    ScrollRect* scroll = mScrollRect.TryGet();
    return scroll && scroll->horizontal();
}

RectTransform* LoopScrollRect::content() const {
    ScrollRect* scroll = mScrollRect.TryGet();
    return scroll ? scroll->content() : nullptr;
}

// Scrolling forward moves the content left or up, and right or down in a reversed list. A
// horizontal list with x at -250 has scrolled 250.
float LoopScrollRect::ScrollPos() const {
    RectTransform* c = content();
    if (!c) return 0.0f;
    const Vector2 p = c->anchoredPosition();
    if (horizontal()) return reverseDirection ? p.x : -p.x;
    return reverseDirection ? -p.y : p.y;
}

// Exact inverse of ScrollPos, leaving the other axis alone; the two sign rules must change
// together.
void LoopScrollRect::SetScrollPos(float s) {
    RectTransform* c = content();
    if (!c) return;
    Vector2 p = c->anchoredPosition();
    if (horizontal()) p.x = reverseDirection ? s : -s;
    else p.y = reverseDirection ? -s : s;
    c->SetAnchoredPosition(p);
}

float LoopScrollRect::ViewSize() const {
    ScrollRect* scroll = mScrollRect.TryGet();
    RectTransform* view = scroll ? scroll->viewRect() : nullptr;
    if (!view) return 0.0f;
    return horizontal() ? view->rect().width : view->rect().height;
}

void LoopScrollRect::ApplyContentSize() {
    RectTransform* c = content();
    if (!c) return;
    // Each stored length includes the spacing after the item, so the last gap is taken off: three
    // items of 100 with spacing 10 total 330 and give 320. The lower bound of zero covers an empty
    // list.
    const float length = std::max(Positions().mTotalSize - spacing, 0.0f);
    Vector2 size = c->sizeDelta();
    (horizontal() ? size.x : size.y) = length;
    c->SetSizeDelta(size);
}

float LoopScrollRect::MeasureCell(Transform* cell) const {
    RectTransform* rt = RectTransform::Of(cell);
    const bool h = horizontal();
    if (LayoutElement* e = cell->sceneObject()->GetComponent<LayoutElement>()) {
        const float preferred = h ? e->preferredWidth() : e->preferredHeight();
        // A negative preferred size means the layout element sets none, so the rectangle decides.
        if (preferred >= 0.0f) return preferred;
    }
    if (!rt) return defaultCellSize;
    return h ? rt->rect().width : rt->rect().height;
}

void LoopScrollRect::PlaceCell(Transform* cell, int index) {
    RectTransform* rt = RectTransform::Of(cell);
    if (!rt) return;
    const float pos = Positions().GetItemPos(index);
    const bool h = horizontal();
    const Vector2 corner = h ? (reverseDirection ? Vector2(1, 1) : Vector2(0, 1))
                             : (reverseDirection ? Vector2(0, 0) : Vector2(0, 1));
    rt->SetAnchorMin(corner);
    rt->SetAnchorMax(corner);
    rt->SetPivot(corner);
    // The cell is resized to its measured length, so its rectangle matches what AddCell stored in
    // the table.
    const float length = MeasureCell(cell);
    Vector2 size = rt->sizeDelta();
    (h ? size.x : size.y) = length;
    rt->SetSizeDelta(size);
    if (h) rt->SetAnchoredPosition(Vector2(reverseDirection ? -pos : pos, 0.0f));
    else rt->SetAnchoredPosition(Vector2(0.0f, reverseDirection ? pos : -pos));
}

void LoopScrollRect::PlaceAll() {
    for (std::size_t i = 0; i < mCells.size(); ++i)
        if (Transform* cell = mCells[i].TryGet()) PlaceCell(cell, mStart + static_cast<int>(i));
}

// Adds the cell of one item at either end of the run. The index must be itemTypeEnd() when
// appending to shown cells, or mStart - 1 when prepending, because a cell's item is known only by
// its place in mCells. Returns false when there is no source, no cell or no such item, and the
// callers then stop.
bool LoopScrollRect::AddCell(int index, bool atEnd) {
    LoopScrollCellSource* source = prefabSource.TryGet();
    if (!source || index < 0 || index >= totalCount) return false;
    SceneObject* object = source->GetObject(index);
    if (!object) return false;
    Transform* cell = object->transform();
    cell->SetParent(content(), false);
    object->SetActive(true);  // a copy of an inactive template comes inactive
    if (LoopScrollCellSource* data = dataSource.TryGet()) data->ProvideData(cell, index);
    // ProvideData runs other code that may have ended the source or this list, so both are checked
    // again before the table is touched.
    if (!prefabSource.TryGet() || IsBeingDestroyed()) return false;
    ItemPosMgr& table = Positions();
    // The length the table held so far, taken as the next item's start minus this one's, or the
    // total for the last item.
    const float before = (index + 1 < table.itemCount() ? table.GetItemPos(index + 1) : table.mTotalSize) -
                         table.GetItemPos(index);
    // Measured only after ProvideData, since the content can decide the length.
    const float measured = MeasureCell(cell) + spacing;
    table.SetItemSize(index, measured);
    if (atEnd) {
        if (mCells.empty()) mStart = index;
        mCells.emplace_back(cell);
    } else {
        mCells.insert(mCells.begin(), Handle<Transform>(cell));
        mStart = index;
        // Items after this one moved by the change: keep what is on screen in place.
        if (measured != before) SetScrollPos(ScrollPos() + measured - before);
    }
    // A changed length shifts the shown cells after this one, so all are placed again; otherwise
    // the new cell is enough.
    if (measured != before) PlaceAll();
    else PlaceCell(cell, index);
    ApplyContentSize();
    return true;
}

void LoopScrollRect::RemoveFront() {
    Handle<Transform> cell = mCells.front();
    // The cell leaves the list and mStart advances before the source is called, so the run is
    // already consistent if that call looks at the list. The run must not be empty.
    mCells.erase(mCells.begin());
    ++mStart;
    if (Transform* t = cell.TryGet()) {
        if (LoopScrollCellSource* source = prefabSource.TryGet()) source->ReturnObject(t);
        else t->sceneObject()->world()->Destroy(t->sceneObject());
    }
}

void LoopScrollRect::RemoveBack() {
    Handle<Transform> cell = mCells.back();
    mCells.pop_back();
    if (Transform* t = cell.TryGet()) {
        if (LoopScrollCellSource* source = prefabSource.TryGet()) source->ReturnObject(t);
        else t->sceneObject()->world()->Destroy(t->sceneObject());
    }
}

void LoopScrollRect::ClearCells() {
    while (!mCells.empty()) RemoveBack();
    mStart = 0;
}

void LoopScrollRect::UpdateItems() {
    // Changing the content in here can raise the scroll event that calls this method, so the flag
    // stops it from entering itself.
    if (mUpdating || IsBeingDestroyed()) return;
    mUpdating = true;
    ItemPosMgr& table = Positions();
    table.Update(false);
    const int count = std::max(totalCount, 0);
    std::erase_if(mCells, [](const Handle<Transform>& h) { return !h.TryGet(); });
    // When the count drops below the shown range, all cells go back and the run is built anew.
    if (count == 0 || itemTypeEnd() > count) ClearCells();
    if (count > 0) {
        const float s = ScrollPos();
        const float far = s + ViewSize();
        // End of an item including its spacing. With twenty items of 100, no spacing, s 250 and a
        // view of 300, items 2 to 5 stay: item 2 ends at 300, past s, and item 5 starts at 500,
        // before 550.
        const auto end = [&](int i) { return i + 1 < count ? table.GetItemPos(i + 1) : table.mTotalSize; };
        while (!mCells.empty() && end(mStart) <= s) RemoveFront();
        while (!mCells.empty() && table.GetItemPos(itemTypeEnd() - 1) >= far) RemoveBack();
        // After a jump no old cell overlaps the view, so the item at s starts a new run; positions
        // before the start use item 0, those past the end the last item.
        if (mCells.empty()) {
            int index = 0;
            float itemPos = 0.0f;
            if (s > 0.0f) table.GetItemIndexAndPosAtGivenPos(s, index, itemPos);
            if (s >= table.mTotalSize) index = count - 1;
            AddCell(std::clamp(index, 0, count - 1), true);
        }
        // ScrollPos() is read again on each pass because AddCell can change lengths and the
        // position; the guard bounds the loop even if measured lengths are zero.
        for (int guard = 0; guard <= count && !mCells.empty() && itemTypeEnd() < count &&
                            end(itemTypeEnd() - 1) < ScrollPos() + ViewSize();
             ++guard)
            if (!AddCell(itemTypeEnd(), true)) break;
        for (int guard = 0; guard <= count && !mCells.empty() && mStart > 0 && table.GetItemPos(mStart) > ScrollPos();
             ++guard)
            if (!AddCell(mStart - 1, false)) break;
    }
    ApplyContentSize();
    mUpdating = false;
}

// Item 5 at position 500 with contentOffset 30 gives a scroll position of 530.
void LoopScrollRect::RefillCells(int startItem, float contentOffset) {
    ClearCells();
    // Leftover scroll speed would carry the content away from the position set below.
    if (ScrollRect* scroll = mScrollRect.TryGet()) scroll->StopMovement();
    const int count = std::max(totalCount, 0);
    ItemPosMgr& table = Positions();
    ApplyContentSize();
    if (count == 0) {
        SetScrollPos(0.0f);
        return;
    }
    startItem = std::clamp(startItem, 0, count - 1);
    SetScrollPos(table.GetItemPos(startItem) + contentOffset);
    // The first cell is added with the flag set, so a scroll event raised meanwhile cannot change
    // the run. UpdateItems then fills around it, or drops it if contentOffset reaches past its
    // measured end.
    mUpdating = true;
    AddCell(startItem, true);
    mUpdating = false;
    UpdateItems();
}

void LoopScrollRect::RefreshCells() {
    LoopScrollCellSource* data = dataSource.TryGet();
    if (!data) return;
    for (std::size_t i = 0; i < mCells.size(); ++i)
        if (Transform* cell = mCells[i].TryGet()) data->ProvideData(cell, mStart + static_cast<int>(i));
    PlaceAll();
}

Transform* LoopScrollRect::GetCell(int index) const {
    if (index < mStart || index >= itemTypeEnd()) return nullptr;
    return mCells[index - mStart].TryGet();
}

// With items of 100 and a scroll position of 250 this gives item 2 and offset 50, a pair
// RefillCells can take to restore the place. The offset is negative when the content is pulled
// back beyond its start. If no shown cell reaches the edge, the table is searched instead.
int LoopScrollRect::GetFirstItem(float& offset) {
    offset = 0.0f;
    const int count = std::max(totalCount, 0);
    if (count == 0) return 0;
    ItemPosMgr& table = Positions();
    const float s = ScrollPos();
    for (int i = mStart; i < itemTypeEnd(); ++i) {
        const float end = i + 1 < count ? table.GetItemPos(i + 1) : table.mTotalSize;
        if (end > s) {
            offset = s - table.GetItemPos(i);
            return i;
        }
    }
    int index = 0;
    float itemPos = 0.0f;
    table.GetItemIndexAndPosAtGivenPos(std::max(s, 0.0f), index, itemPos);
    offset = s - table.GetItemPos(index);
    return index;
}

// The offset is how far the item reaches beyond the far edge: item 5 ending at 600 with that edge
// at 550 gives 50. Without a matching cell it returns mStart and offset 0.
int LoopScrollRect::GetLastItem(float& offset) {
    offset = 0.0f;
    const int count = std::max(totalCount, 0);
    if (count == 0) return 0;
    ItemPosMgr& table = Positions();
    const float far = ScrollPos() + ViewSize();
    for (int i = itemTypeEnd() - 1; i >= mStart; --i) {
        if (table.GetItemPos(i) < far) {
            const float end = i + 1 < count ? table.GetItemPos(i + 1) : table.mTotalSize;
            offset = end - far;
            return i;
        }
    }
    return std::max(mStart, 0);
}

}  // namespace tessary
