#pragma once
// BaseScrollContainer: a virtualised list laid out once from cell descriptions (CellData). The
// container's first child is the scroll content; a cell's scene object exists only while its
// window rectangle overlaps the visible window (mMaskRect, in content coordinates measured from
// the content's start corner) and goes back to a SceneObjectPool when it leaves. Subclasses lay
// the cells out along one axis or as a grid (Layout) and say how positions map to a scroll index.
//
// Scripts get show / hide / per-pass visible-scroll / moved-to callbacks, can glide to a cell
// (moveToIndex), and can have drags end on a cell boundary (CorrectCellPostionSwitch). Drags across
// the axis are passed to EventBubbleContainerParent. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/events/EventHandlers.h"
#include "platform/events/PointerEventData.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/scroll/CellData.h"
#include "ui/scroll/ScrollTypes.h"

namespace tessary {

class SceneObjectPool;

class BaseScrollContainer : public Behaviour,
                            public IBeginDragHandler,
                            public IDragHandler,
                            public IEndDragHandler,
                            public IPointerExitHandler {
    TESSARY_COMPONENT(BaseScrollContainer, Behaviour)

public:
    BaseScrollContainer();
    ~BaseScrollContainer() override;
    static void Reflect(ClassBuilder<BaseScrollContainer>& c);

    // ---- settings
    bool IsAllowedScroll = true;
    bool IsAllowedInsideScroll = false;
    bool IsAutoScrollInteruptable = true;
    Vector2 BeginOffset{10.0f, 10.0f};
    float CellSpace = 10.0f;
    bool CorrectCellPostionSwitch = false;
    float CorrectVelocityThredHold = 50.0f;
    float CorrectCellTime = 0.5f;
    Handle<BaseScrollContainer> EventBubbleContainerParent;
    std::vector<Handle<SceneObject>> SourcePrefabList;
    Ease EaseType = Ease::Unset;

    // ---- state visible to scripts
    float CurrentScrollIndexValue = 0.0f;
    int CurrentMoveToCellIndex = -1;
    Rect mMaskRect;

    // ---- callbacks
    void bindContainerCallBack(LuaFunction onshow, LuaFunction onhide, LuaFunction onvisiblescroll,
                               LuaFunction onmoveto);
    void unbindContainerCallBack();

    // ---- cells
    void setCellDatasByCellCount(int count, std::optional<Vector2> position);
    void setCellDatasByDataList(const std::vector<int>& indexes, std::optional<std::vector<Vector2>> sizes,
                                std::optional<Vector2> position);
    void setCellDatas(CellDataList cells, std::optional<Vector2> position);
    std::shared_ptr<CellData> createNormalCellData(int templateIndex, std::optional<Vector2> size);
    std::optional<CellDataList> createNormalCellDataList(const std::vector<int>& indexes,
                                                         const std::optional<std::vector<Vector2>>& sizes);
    std::optional<CellDataList> createNormalCellDataListWithCount(int count,
                                                                  const std::optional<std::vector<Vector2>>& sizes);
    Vector2 clearCellDatas();
    bool addCellDataWithIndex(std::shared_ptr<CellData> cell, int index);
    bool addCellDataListWithIndex(const CellDataList& cells, int index);
    bool addCellDataToStart(std::shared_ptr<CellData> cell) { return addCellDataWithIndex(std::move(cell), 0); }
    bool addCellDataToEnd(std::shared_ptr<CellData> cell);
    bool removeCellWithIndex(int index);
    int getCellTotalCount() const { return mCellDatas ? static_cast<int>(mCellDatas->size()) : 0; }
    std::shared_ptr<CellData> getCellDataWithIndex(int index) const;
    Vector2 getScrollNormalizedPosition() const;
    Vector2 getSize() const;

    // ---- display
    void forceUpdateDisplay(bool keepRectContentPos);
    void refreshDisplay() { DisplayPass(false); }
    void refreshShowCellDisplay();
    bool moveToIndex(int index, float moveTime, Ease ease);
    void changeScrollable(bool scrollable);
    void updateScrollable();
    void TryCorrectData();
    void ResetResizeStatus() { mIsCorrectDataComplete = false; }
    void forceScrollStop();

    // ---- events (the scroll view's value change calls onScrollChanged)
    void onScrollChanged();
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    // ---- read-only state
    ScrollRect* scrollRect() const { return ScrollRect_.TryGet(); }
    RectTransform* RectContentTrasform() const { return mRectContent.TryGet(); }
    float availableScrollDistance() const { return mAvalibleScrollDistance; }
    EScrollDir currentScrollDir() const { return mCurrentScrollDir; }
    bool isCorrectScrolling() const { return mIsCorrectScrolling; }
    bool isDistaching() const { return mIsDistaching; }
    bool isMoving() const { return mCellMoveToTweener.IsActive(); }
    int maxCorrectToCellIndex() const { return mMaxCorrectToCellIndex; }
    Vector2 centerPositionOffset() const { return mCenterPositionOffset; }
    SceneObjectPool* cellPool() const { return CellGoPool.get(); }
    // Runs the alignment check; true when an alignment glide started.
    virtual bool checkCellPostionCorrect(EScrollDir dir, bool ignoreThreshold, bool requireDir);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Subclass hooks.
    virtual void SetupAnchor() = 0;                                          // drag direction, anchor point
    virtual void Layout(std::optional<Vector2> position, bool keepContent) = 0;  // sizes and positions
    virtual float ComputeScrollIndex() const = 0;
    virtual float CurrentScrollPosition() const = 0;
    virtual void UpdateWindowPosition() = 0;
    virtual float CellCenterOffset(const CellData& cell) const = 0;
    virtual void UpdateMaxCorrectIndex() = 0;
    virtual int LimitMoveIndex(int index) const;
    // The alignment target for a rounded scroll index (directional or not), inside the cells.
    virtual int AlignmentTarget(int rounded, bool directional) const;
    virtual float MoveEndValue(const CellData& cell) const = 0;
    virtual void UpdateScrollDirection(Vector2 delta) = 0;
    virtual void ComputeCenterOffset() = 0;
    virtual bool IsVerticalAxis() const = 0;
    virtual bool IsReversed() const = 0;

    // Shared pieces for the subclasses.
    Vector2 ContainerSize() const;
    float AxisVelocity() const;
    void StartAlignmentGlide(int index);
    // Sizes the content for a needed length along the axis and places it for `position`.
    void SizeAndPlaceContent(float needed, std::optional<Vector2> position, bool keepContent);
    // Fraction between two positions, 0 for a zero-length step.
    static float Fraction(float distance, float length);
    // The scroll index for position s over n cells whose starts ascend (binary search, so a frame
    // of scrolling costs O(log n)): start(i) and size(i) give cell i's start and length.
    template <class StartFn, class SizeFn>
    static float IndexFromPositions(float s, int n, const StartFn& start, const SizeFn& size);
    void SetCellGeometry(CellData& cell, Vector2 pos, Vector2 window, int index);
    // The column and row layouts (LinearScrollContainers.cpp): cells one after another along `axis`
    // (0 = x, 1 = y) from the start end, or from the far end when reversed. Positions run
    // rightwards along x and downwards along y, mirrored when reversed.
    void LayoutLine(int axis, std::optional<Vector2> position, bool keepContent);
    float LineScrollPosition(int axis) const;
    float LineScrollIndex(int axis) const;
    float LineCellCenterOffset(const CellData& cell, int axis) const;
    float LineMoveEndValue(const CellData& cell, int axis) const;
    void LineCenterOffset(int axis);

    void DisplayPass(bool refreshSizes);
    // The index range [first, last] of the cells that can overlap the window; the whole list while
    // the cells' window rectangles are not ordered along the axis.
    void CandidateRange(int& first, int& last) const;
    // Whether the window rectangles ascend (1) or descend (-1) along the axis with the index, 0 when
    // neither; measured after every layout.
    int MeasureWindowOrder() const;
    void ShowCell(CellData& cell);
    void HideCell(CellData& cell);
    void ApplyGeometry(CellData& cell) const;
    void ClearCell(CellData& cell);
    void OnMoveToComlete();
    bool PassesToParent(Vector2 delta) const;

    std::unique_ptr<SceneObjectPool> CellGoPool;
    Handle<ScrollRect> ScrollRect_;
    Handle<ScrollRect> mBubbleScrollRect;
    EDragDirection mAvalibleDragDirection = EDragDirection::None;
    Handle<RectTransform> mRootRectContentTrasform;
    Handle<RectTransform> mRectContent;
    std::optional<CellDataList> mCellDatas;
    bool mIsCorrectScrolling = false;
    EScrollDir mCurrentScrollDir = EScrollDir::None;
    bool mIsEndDrag = true;
    Tweener mCellMoveToTweener;
    float mAvalibleScrollDistance = 0.0f;
    bool mIsDistaching = false;
    bool mIsAwakeComplete = false;
    bool mIsCorrectDataComplete = false;
    Vector2 mScrollAnchorPosition;
    LuaFunction mOnShowDelegate, mOnHideDelegate, mOnVisibleScrollDelegate, mMoveToIndexDelegate;
    int mMaxCorrectToCellIndex = -1;
    std::vector<Vector2> mTemplateSizes;
    std::vector<int> mTemplateIds;
    Vector2 mCenterPositionOffset;
    bool mListening = false;
    // Display-pass bookkeeping: after a layout the next pass walks every cell; later passes walk
    // only the cells that can overlap the window plus those that had objects in the last pass.
    bool mFullPassPending = true;
    int mWindowOrder = 0;
    int mShownFirst = 0, mShownLast = -1;
    CellDataList mPassScratch;
};

template <class StartFn, class SizeFn>
float BaseScrollContainer::IndexFromPositions(float s, int n, const StartFn& start, const SizeFn& size) {
    if (n <= 0) return 0.0f;
    if (s < start(0)) return Fraction(s - start(0), size(0));
    // The first i with start(i + 1) >= s; start(i) <= s holds for it as the starts ascend.
    int lo = 1, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (start(mid) < s) lo = mid + 1; else hi = mid;
    }
    if (lo < n) {
        const int i = lo - 1;
        return static_cast<float>(i) + Fraction(s - start(i), start(i + 1) - start(i));
    }
    return static_cast<float>(n - 1) + Fraction(s - start(n - 1), size(n - 1));
}

}  // namespace tessary
