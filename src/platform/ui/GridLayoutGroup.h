#pragma once
// GridLayoutGroup: children in cells of one size, filled row by row (startAxis Horizontal) or
// column by column (Vertical) from a start corner.
//
// Cell counts: FixedColumnCount -> cx = constraintCount, cy = ceil(n / cx); FixedRowCount ->
// cy = constraintCount, cx = ceil(n / cy); Flexible -> as many as fit:
//   cx = max(1, floor((width - padding.horizontal + spacing.x + 0.001) / (cell.x + spacing.x)))
//   cy likewise with heights (unbounded when cell + spacing <= 0).
// Along the start axis a line holds cx (cy) cells; the used counts are clamped to the children:
//   Horizontal: ax = clamp(cx, 1, n), ay = FixedRowCount ? min(cy, n) : clamp(cy, 1, ceil(n / cx))
//   Vertical:   ay = clamp(cy, 1, n), ax = FixedColumnCount ? min(cx, n) : clamp(cx, 1, ceil(n / cy))
// The block of ax * cell.x + (ax - 1) * spacing.x by ay * cell.y + (ay - 1) * spacing.y is aligned
// in the padded rect (childAlignment); child i sits in column i % line or i / line (mirrored for a
// right start corner) and row likewise (mirrored for a lower start corner).
// Layout inputs: width min/preferred = padding + (cell.x + spacing.x) * columns - spacing.x with
// columns 1 and ceil(sqrt(n)) (Flexible), constraintCount (FixedColumnCount) or
// ceil(n / constraintCount - 0.001) (FixedRowCount); height = padding + (cell.y + spacing.y) * rows
// - spacing.y with rows from the constraint or, when Flexible, from how many columns fit the current
// width. Flexible sizes are -1.
#include "platform/ui/LayoutGroup.h"

namespace tessary {

template <class T>
class ClassBuilder;

class GridLayoutGroup : public LayoutGroup {
    TESSARY_COMPONENT(GridLayoutGroup, LayoutGroup)

public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    GridLayoutGroup() = default;

    static void Reflect(ClassBuilder<GridLayoutGroup>& c);

    Corner startCorner() const { return startCorner_; }
    void SetStartCorner(Corner corner) { SetProperty(startCorner_, corner); }
    Axis startAxis() const { return startAxis_; }
    void SetStartAxis(Axis axis) { SetProperty(startAxis_, axis); }
    Vector2 cellSize() const { return cellSize_; }
    void SetCellSize(const Vector2& size) { SetProperty(cellSize_, size); }
    Vector2 spacing() const { return spacing_; }
    void SetSpacing(const Vector2& spacing) { SetProperty(spacing_, spacing); }
    Constraint constraint() const { return constraint_; }
    void SetConstraint(Constraint constraint) { SetProperty(constraint_, constraint); }
    int constraintCount() const { return constraintCount_; }
    // Kept at 1 or more.
    void SetConstraintCount(int count) { SetProperty(constraintCount_, count < 1 ? 1 : count); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    void SetCellsAlongAxis(int axis);

    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Vector2 cellSize_{100.0f, 100.0f};
    Vector2 spacing_;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

}  // namespace tessary
