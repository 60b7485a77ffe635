#pragma once
// LoopScrollRect: a long list shown with a few reused cells. It keeps the cells covering the scroll
// view's viewport: when one scrolls into view it asks its cell source for a cell (GetObject), its
// data source fills it (ProvideData), and cells that scroll out are handed back (ReturnObject).
//
//   items  0 1 2 ... [ start ... end-1 ] ... totalCount-1     shown cells, in item order
//   content position s = distance scrolled from the start edge; item i starts at pos(i)
//
// Item lengths come from the filled cells (the layout element's preferred size, else the cell's
// rectangle) and live in a position table (ItemPosMgr), unmeasured items counting defaultCellSize.
// reverseDirection starts the list at the bottom (vertical) or right (horizontal) edge. The axis is
// the scroll view's (horizontal when both are on). LoopScrollRectMulti is the same list for cell
// sources that pick a template per item. Main thread only.
#include <memory>
#include <vector>

#include "platform/events/EventHandlers.h"
#include "platform/events/PointerEventData.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollRect.h"
#include "ui/scroll/LoopScrollCellSource.h"

namespace tessary {

class ItemPosMgr;
class RectTransform;
class ScrollRect;

class LoopScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    TESSARY_COMPONENT(LoopScrollRect, Behaviour)

public:
    LoopScrollRect();
    ~LoopScrollRect() override;
    static void Reflect(ClassBuilder<LoopScrollRect>& c);

    int totalCount = 0;
    bool reverseDirection = false;
    float spacing = 0.0f;
    float defaultCellSize = 100.0f;
    Handle<LoopScrollCellSource> prefabSource;
    Handle<LoopScrollCellSource> dataSource;
    Event<> onDrag;
    Event<> onEndDrag;

    // Hands every cell back and fills again so that item startItem starts contentOffset before the
    // viewport's start edge (offset 0: at the edge).
    void RefillCells(int startItem = 0, float contentOffset = 0.0f);
    // Fills every shown cell again (data changed, count unchanged).
    void RefreshCells();
    void ClearCells();
    // The first item whose cell reaches into the viewport, and how far it starts before the edge.
    int GetFirstItem(float& offset);
    // The last such item (the first one seen from the far edge, for reversed lists).
    int GetLastItem(float& offset);
    bool horizontal() const;
    bool vertical() const { return !horizontal(); }
    RectTransform* content() const;
    ScrollRect* scrollRect() const { return mScrollRect.TryGet(); }
    int itemTypeStart() const { return mStart; }
    int itemTypeEnd() const { return mStart + static_cast<int>(mCells.size()); }
    // The shown cell of an item, none when not shown.
    Transform* GetCell(int index) const;
    // Runs the fill step now (it also runs after every scroll change and each frame).
    void UpdateItems();

    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData&) override { onDrag.Invoke(); }
    void OnEndDrag(PointerEventData&) override { onEndDrag.Invoke(); }

protected:
    void Awake() override;
    void LateUpdate() override { UpdateItems(); }
    void OnDestroy() override;

private:
    float ScrollPos() const;
    void SetScrollPos(float s);
    float ViewSize() const;
    void ApplyContentSize();
    bool AddCell(int index, bool atEnd);
    void RemoveFront();
    void RemoveBack();
    void PlaceCell(Transform* cell, int index);
    void PlaceAll();
    float MeasureCell(Transform* cell) const;
    ItemPosMgr& Positions();

    Handle<ScrollRect> mScrollRect;
    std::unique_ptr<ItemPosMgr> mPositions;
    std::vector<Handle<Transform>> mCells;
    int mStart = 0;
    bool mUpdating = false;
};

class LoopScrollRectMulti : public LoopScrollRect {
    TESSARY_COMPONENT(LoopScrollRectMulti, LoopScrollRect)

public:
    static void Reflect(ClassBuilder<LoopScrollRectMulti>& c);
};

}  // namespace tessary
