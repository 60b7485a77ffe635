/*
 * Lays out children in equally sized cells and reports the space the grid wants. The horizontal
 * input is computed first, and the horizontal layout call then gives each child its full cell
 * size. The vertical input may depend on the current width, so that width has to be settled before
 * it runs. The vertical layout call finally does the placing on both axes: it works out line
 * length, block size and start offset, then derives each child's column and row from its index.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <climits>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    // The base call comes before rectChildren() is read here; the vertical counterpart reads the
    // list without such a call, so the horizontal one has to come first.
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int n = static_cast<int>(rectChildren().size());
    int minColumns = 0;
    int preferredColumns = 0;
    switch (constraint_) {
        case Constraint::FixedColumnCount:
            minColumns = preferredColumns = constraintCount_;
            break;
        case Constraint::FixedRowCount:
            // Rounds up to whole columns: 7 children in 3 rows give 2.333 - 0.001, so 3. The small
            // subtraction keeps a quotient that lands just above a whole number from adding an
            // empty column.
            minColumns = preferredColumns =
                Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(constraintCount_) - 0.001f);
            break;
        case Constraint::Flexible:
            // A flexible grid can shrink to one column but prefers a roughly square shape: 10
            // children have a root of about 3.16, so it prefers 4 columns.
            minColumns = 1;
            preferredColumns = Mathf::CeilToInt(std::sqrt(static_cast<float>(n)));
            break;
    }
    const float pad = static_cast<float>(padding_.horizontal());
    // Each column brings one gap, and the last gap is taken off again. With padding 20, cells of
    // 100, spacing 10 and 3 columns the width is 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(
        pad + (cellSize_.x + spacing_.x) * static_cast<float>(minColumns) - spacing_.x,
        pad + (cellSize_.x + spacing_.x) * static_cast<float>(preferredColumns) - spacing_.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(rectChildren().size());
    int minRows = 0;
    switch (constraint_) {
        case Constraint::FixedColumnCount:
            minRows = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(constraintCount_) - 0.001f);
            break;
        case Constraint::FixedRowCount:
            minRows = constraintCount_;
            break;
        case Constraint::Flexible: {
            const RectTransform* self = rectTransform();
            const float width = self ? self->rect().width : 0.0f;
            // Spacing is added to the width because a line of k cells has only k - 1 gaps. Three
            // cells of 100 with gaps of 10 fill 320 exactly: (320 + 10 + 0.001) / 110 floors to 3,
            // and the 0.001 stops rounding error from making it 2. At least one column is assumed,
            // however narrow the rect.
            const int cellCountX = Mathf::Max(
                1,
                Mathf::FloorToInt((width - static_cast<float>(padding_.horizontal()) + spacing_.x + 0.001f) /
                                  (cellSize_.x + spacing_.x)));
            minRows = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellCountX));
            break;
        }
    }
    const float minSpace = static_cast<float>(padding_.vertical()) +
                           (cellSize_.y + spacing_.y) * static_cast<float>(minRows) - spacing_.y;
    // Minimum and preferred height are the same, since the number of rows is already decided by
    // this point.
    SetLayoutInputForAxis(minSpace, minSpace, -1.0f, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    const int n = static_cast<int>(children.size());
    // The horizontal call only sizes the cells; the vertical one places them.
    if (axis == 0) {
        for (RectTransform* child : children) {
            // Both anchors sit on the same point, the parent's upper left corner, so the size
            // delta is the child's actual size. Width and height are both set in this pass.
            child->SetAnchorMin(Vector2::up());
            child->SetAnchorMax(Vector2::up());
            child->SetSizeDelta(cellSize_);
        }
        return;
    }
    const RectTransform* self = rectTransform();
    // An empty grid must leave here, because the clamps below use n as an upper limit with a lower
    // limit of 1.
    if (!self || n == 0) return;
    const float width = self->rect().width;
    const float height = self->rect().height;

    int cellCountX = 1;
    int cellCountY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellCountX = constraintCount_;
        // Integer division rounded up: 7 children in 3 columns give 2 + 1 = 3 rows. When the
        // children fit in one line, the count stays at 1.
        if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellCountY = constraintCount_;
        if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
    } else {
        // When cell plus spacing doesn't advance, any number of cells fits, so the count is
        // unbounded. This also keeps a zero step out of the division.
        cellCountX =
            cellSize_.x + spacing_.x <= 0.0f
                ? INT_MAX
                : Mathf::Max(1, Mathf::FloorToInt((width - static_cast<float>(padding_.horizontal()) +
                                                   spacing_.x + 0.001f) /
                                                  (cellSize_.x + spacing_.x)));
        cellCountY = cellSize_.y + spacing_.y <= 0.0f
                         ? INT_MAX
                         : Mathf::Max(1, Mathf::FloorToInt((height - static_cast<float>(padding_.vertical()) +
                                                            spacing_.y + 0.001f) /
                                                           (cellSize_.y + spacing_.y)));
    }

    // The corner's numeric value encodes both sides: the low bit means right, the next one means
    // lower. LowerRight = 3 gives 1 and 1, LowerLeft = 2 gives 0 and 1, so the enumerators can't
    // be renumbered freely.
    const int cornerX = static_cast<int>(startCorner_) % 2;
    const int cornerY = static_cast<int>(startCorner_) / 2;
    int cellsPerMainAxis = 0;
    int actualCellCountX = 0;
    int actualCellCountY = 0;
    if (startAxis_ == Axis::Horizontal) {
        // The line length stays unclamped for the index arithmetic, while the actual counts, used
        // for block size and mirroring, are limited to what the children need. Two children with
        // room for 5 columns make a block 2 wide.
        cellsPerMainAxis = cellCountX;
        actualCellCountX = Mathf::Clamp(cellCountX, 1, n);
        // A fixed row count is kept in the block even if fewer rows fill up: 4 children with 3
        // rows give 2 columns and occupy 2 rows, yet the block is 3 rows high.
        actualCellCountY = constraint_ == Constraint::FixedRowCount
                               ? Mathf::Min(cellCountY, n)
                               : Mathf::Clamp(cellCountY, 1,
                                              Mathf::CeilToInt(static_cast<float>(n) /
                                                               static_cast<float>(cellsPerMainAxis)));
    } else {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = Mathf::Clamp(cellCountY, 1, n);
        actualCellCountX = constraint_ == Constraint::FixedColumnCount
                               ? Mathf::Min(cellCountX, n)
                               : Mathf::Clamp(cellCountX, 1,
                                              Mathf::CeilToInt(static_cast<float>(n) /
                                                               static_cast<float>(cellsPerMainAxis)));
    }

    // The size of the block without padding, with one gap fewer than cells: 3 columns of 100 with
    // spacing 10 need 320.
    const Vector2 requiredSpace(static_cast<float>(actualCellCountX) * cellSize_.x +
                                    static_cast<float>(actualCellCountX - 1) * spacing_.x,
                                static_cast<float>(actualCellCountY) * cellSize_.y +
                                    static_cast<float>(actualCellCountY - 1) * spacing_.y);
    const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));

    for (int i = 0; i < n; ++i) {
        int positionX = 0;
        int positionY = 0;
        if (startAxis_ == Axis::Horizontal) {
            // The remainder moves along the line and the quotient picks the line: with 3 per line,
            // child 5 lands in column 2, row 1. The vertical axis swaps the two roles.
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        } else {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Mirrors within the block, not within the rect: in a block 3 wide, column 0 becomes 2 and
        // column 2 becomes 0.
        if (cornerX == 1) positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1) positionY = actualCellCountY - 1 - positionY;
        RectTransform& child = *children[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0,
                          startOffset.x + (cellSize_.x + spacing_.x) * static_cast<float>(positionX),
                          cellSize_.x);
        SetChildAlongAxis(child, 1,
                          startOffset.y + (cellSize_.y + spacing_.y) * static_cast<float>(positionY),
                          cellSize_.y);
    }
}

// ---- reflection
void GridLayoutGroup::Reflect(ClassBuilder<GridLayoutGroup>& c) {
    using ui_detail::kSetting;
    c.Doc("Children in cells of one size.");
    c.Enum<Corner>("Corner")
        .Value("UpperLeft", Corner::UpperLeft)
        .Value("UpperRight", Corner::UpperRight)
        .Value("LowerLeft", Corner::LowerLeft)
        .Value("LowerRight", Corner::LowerRight);
    c.Enum<Axis>("Axis").Value("Horizontal", Axis::Horizontal).Value("Vertical", Axis::Vertical);
    c.Enum<Constraint>("Constraint")
        .Value("Flexible", Constraint::Flexible)
        .Value("FixedColumnCount", Constraint::FixedColumnCount)
        .Value("FixedRowCount", Constraint::FixedRowCount);
    c.Property("startCorner", &GridLayoutGroup::startCorner, &GridLayoutGroup::SetStartCorner)
        .Usage(kSetting);
    c.Property("startAxis", &GridLayoutGroup::startAxis, &GridLayoutGroup::SetStartAxis).Usage(kSetting);
    c.Property("cellSize", &GridLayoutGroup::cellSize, &GridLayoutGroup::SetCellSize).Usage(kSetting);
    c.Property("spacing", &GridLayoutGroup::spacing, &GridLayoutGroup::SetSpacing).Usage(kSetting);
    c.Property("constraint", &GridLayoutGroup::constraint, &GridLayoutGroup::SetConstraint).Usage(kSetting);
    // Writes go through the setter that raises counts below 1 to 1, which the divisions by the
    // constraint count rely on.
    c.Property("constraintCount", &GridLayoutGroup::constraintCount, &GridLayoutGroup::SetConstraintCount)
        .Usage(kSetting);
}

}  // namespace tessary
