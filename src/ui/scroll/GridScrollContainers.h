#pragma once
// Grids of equal cells (all laid out with the first cell's size): VerticalGridScrollContainer
// scrolls rows of mNumCellPerRow cells vertically; HorizontalGridScrollContainer lays the same rows
// out and scrolls horizontally along the columns.
#include "ui/scroll/LinearScrollContainers.h"

namespace tessary {

class VerticalGridScrollContainer : public VerticalScrollContainer {
    TESSARY_COMPONENT(VerticalGridScrollContainer, VerticalScrollContainer)

public:
    static void Reflect(ClassBuilder<VerticalGridScrollContainer>& c);
    int mNumCellPerRow = 1;
    int mTotalNumRow = 0;
    int mTotalNumColume = 0;
    Vector2 mTemplateCellSize;
    int mMaxCorrectToCellRowIndex = -1;

protected:
    void Awake() override;
    void Layout(std::optional<Vector2> position, bool keepContent) override;
    float ComputeScrollIndex() const override;
    void UpdateMaxCorrectIndex() override;
    int LimitMoveIndex(int index) const override;
    int AlignmentTarget(int rounded, bool directional) const override;
    void ComputeCenterOffset() override;
};

class HorizontalGridScrollContainer : public HorizontalScrollContainer {
    TESSARY_COMPONENT(HorizontalGridScrollContainer, HorizontalScrollContainer)

public:
    static void Reflect(ClassBuilder<HorizontalGridScrollContainer>& c);
    int mNumCellPerRow = 1;
    int mTotalNumRow = 0;
    int mTotalNumColume = 0;
    Vector2 mTemplateCellSize;
    int mMaxCorrectToCellColumeIndex = -1;

protected:
    void Awake() override;
    void Layout(std::optional<Vector2> position, bool keepContent) override;
    float ComputeScrollIndex() const override;
    void UpdateMaxCorrectIndex() override;
    int LimitMoveIndex(int index) const override;
    int AlignmentTarget(int rounded, bool directional) const override;
    void ComputeCenterOffset() override;
};

}  // namespace tessary
