/*
 * Declares the column and the row as thin specialisations of BaseScrollContainer. Each one
 * contributes its axis, its direction setting and the few rules that differ between the axes,
 * while the geometry common to both lives in the base class's Line functions. The direction
 * setting acts through a derived flag that the base reads back through IsReversed.
 */
#pragma once
// VerticalScrollContainer lays cells out in a column, HorizontalScrollContainer in a row, each from
// either end. A reversed layout measures every cell's window rectangle from its own laid-out
// position, so cells of different lengths become visible exactly where they are drawn.
#include "ui/scroll/BaseScrollContainer.h"

namespace tessary {

class VerticalScrollContainer : public BaseScrollContainer {
    TESSARY_COMPONENT(VerticalScrollContainer, BaseScrollContainer)

public:
    static void Reflect(ClassBuilder<VerticalScrollContainer>& c);
    // Read only in SetupAnchor, so a change made later has no effect on the layout until that runs
    // again.
    EVerticalLayoutDirection LayoutDirection = EVerticalLayoutDirection::TopToBottom;
    // Derived from LayoutDirection and overwritten by SetupAnchor; set the direction rather than
    // this flag.
    bool mIsReverse = false;

protected:
    void SetupAnchor() override;
    void Layout(std::optional<Vector2> position, bool keepContent) override;
    float ComputeScrollIndex() const override;
    float CurrentScrollPosition() const override;
    void UpdateWindowPosition() override;
    float CellCenterOffset(const CellData& cell) const override;
    void UpdateMaxCorrectIndex() override;
    float MoveEndValue(const CellData& cell) const override;
    void UpdateScrollDirection(Vector2 delta) override;
    void ComputeCenterOffset() override;
    bool IsVerticalAxis() const override { return true; }
    bool IsReversed() const override { return mIsReverse; }
    // Full length of the laid-out content, not of the visible part, which is ContainerSize.
    float ContentLength() const { return getSize().y; }
};

class HorizontalScrollContainer : public BaseScrollContainer {
    TESSARY_COMPONENT(HorizontalScrollContainer, BaseScrollContainer)

public:
    static void Reflect(ClassBuilder<HorizontalScrollContainer>& c);
    EHorizontalLayoutDirection LayoutDirection = EHorizontalLayoutDirection::LeftToRight;
    // As in the column, SetupAnchor rewrites this from LayoutDirection, and both the cell signs
    // and the window positions follow it.
    bool mIsReverse = false;

protected:
    void SetupAnchor() override;
    void Layout(std::optional<Vector2> position, bool keepContent) override;
    float ComputeScrollIndex() const override;
    float CurrentScrollPosition() const override;
    void UpdateWindowPosition() override;
    float CellCenterOffset(const CellData& cell) const override;
    void UpdateMaxCorrectIndex() override;
    float MoveEndValue(const CellData& cell) const override;
    void UpdateScrollDirection(Vector2 delta) override;
    void ComputeCenterOffset() override;
    bool IsVerticalAxis() const override { return false; }
    bool IsReversed() const override { return mIsReverse; }
    float ContentLength() const { return getSize().x; }
};

}  // namespace tessary
