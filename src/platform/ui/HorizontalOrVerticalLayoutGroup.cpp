/*
 * Arranges children in one row or one column, sharing the available space among them by their
 * minimum, preferred and flexible sizes. Each axis is handled in two steps: the first totals the
 * children's sizes and stores them as the group's layout input, the second reads those totals back
 * to size and place the children, so the totals must be computed first. On the axis the children
 * run along, sizes add up; on the other, the largest child decides. Both steps take their figures
 * from the same helper, which keeps them consistent.
 */
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

// Both passes call this, so a child is measured by the same rules when totalled and when placed. A
// child whose size isn't controlled keeps its size delta as both minimum and preferred. Force
// expand lifts its flexible size to at least 1 all the same, so it gets a share of spare space as
// a wider cell, without being resized.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    if (!controlSize) {
        min = child.sizeDelta()[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(&child, axis);
        preferred = LayoutUtility::GetPreferredSize(&child, axis);
        flexible = LayoutUtility::GetFlexibleSize(&child, axis);
    }
    if (forceExpand) flexible = Mathf::Max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    const bool controlSize = axis == 0 ? childControlWidth_ : childControlHeight_;
    const bool useScale = axis == 0 ? childScaleWidth_ : childScaleHeight_;
    const bool forceExpand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // True for the axis across the line of children: a column (isVertical) with axis 0, or a row
    // with axis 1.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    for (const RectTransform* child : children) {
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (useScale) {
            // Totals are in the group's units, so each child's sizes are scaled before they are
            // added or compared.
            const float scale = child->localScale()[axis];
            min *= scale;
            preferred *= scale;
            flexible *= scale;
        }
        if (alongOtherAxis) {
            // Padding is part of each comparison here because the totals start from the padding
            // alone; in the other branch it is counted once, at the start.
            totalMin = Mathf::Max(min + combinedPadding, totalMin);
            totalPreferred = Mathf::Max(preferred + combinedPadding, totalPreferred);
            totalFlexible = Mathf::Max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    // Each child added a gap, so one too many was counted: three children of 50 with spacing 10
    // and padding 20 give 200 - 10 = 190. An empty group added none, so nothing is taken off.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    // Scaling or odd child settings could leave the preferred total below the minimum; this keeps
    // the order the interpolation in SetChildrenAlongAxis depends on.
    totalPreferred = Mathf::Max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const RectTransform* self = rectTransform();
    if (!self) return;
    const float size = self->rect().size()[axis];
    const bool controlSize = axis == 0 ? childControlWidth_ : childControlHeight_;
    const bool useScale = axis == 0 ? childScaleWidth_ : childScaleHeight_;
    const bool forceExpand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    const int count = static_cast<int>(children.size());
    const float padding = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());

    // Reversal changes only the visiting order, so the last child takes the first position; the
    // list itself isn't touched.
    auto forEachChild = [&](auto&& fn) {
        if (reverseArrangement_) {
            for (int i = count - 1; i >= 0; --i) fn(*children[static_cast<std::size_t>(i)]);
        } else {
            for (int i = 0; i < count; ++i) fn(*children[static_cast<std::size_t>(i)]);
        }
    };

    if (alongOtherAxis) {
        const float innerSize = size - padding;
        forEachChild([&](RectTransform& child) {
            float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
            GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float scale = useScale ? child.localScale()[axis] : 1.0f;
            // A child that isn't flexible stops at its preferred size, a flexible one may fill the
            // padded space. With size 200, padding 20, minimum 50 and preferred 100, the result is
            // 100 without flexibility and 180 with it.
            const float requiredSpace = Mathf::Clamp(innerSize, min, flexible > 0.0f ? size : preferred);
            // The offset is found for the scaled size, the space the child visibly takes, while
            // the unscaled size is what gets assigned below.
            const float startOffset = GetStartOffset(axis, requiredSpace * scale);
            if (controlSize) {
                SetChildAlongAxisWithScale(child, axis, startOffset, requiredSpace, scale);
            } else {
                // An uncontrolled child keeps its size and is shifted inside its cell: a child of
                // 100 in a cell of 180 with alignment 0.5 moves by 40.
                const float offsetInCell = (requiredSpace - child.sizeDelta()[axis]) * alignment;
                SetChildAlongAxisWithScale(child, axis, startOffset + offsetInCell, scale);
            }
        });
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding_.left : padding_.top);
    float itemFlexibleMultiplier = 0.0f;
    const float totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    const float totalMin = GetTotalMinSize(axis);
    // The stored totals already include padding and spacing, so they compare directly with the
    // full size.
    const float surplusSpace = size - totalPreferred;
    if (surplusSpace > 0.0f) {
        if (totalFlexible == 0.0f) {
            // With no child to absorb the surplus, the children move as one block. Padding is
            // subtracted because the offset is asked for the content alone.
            pos = GetStartOffset(axis, totalPreferred - padding);
        } else if (totalFlexible > 0.0f) {
            // Surplus per unit of flexibility: size 400, preferred 300 and total flexible 2 give
            // 50, so a child with flexible 1 grows by 50.
            itemFlexibleMultiplier = surplusSpace / totalFlexible;
        }
    }
    // Tells how far children get from minimum to preferred size: totals of 100 and 300 in a size
    // of 200 give 0.5. Equal totals would divide by zero, so the factor stays 0 and sizes start
    // from the minimum.
    float minMaxLerp = 0.0f;
    if (totalMin != totalPreferred)
        minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    forEachChild([&](RectTransform& child) {
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = useScale ? child.localScale()[axis] : 1.0f;
        // At 0.5, a child with minimum 50 and preferred 100 gets 75. The flexible part adds
        // nothing unless there is surplus space.
        float childSize = Mathf::Lerp(min, preferred, minMaxLerp);
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxisWithScale(child, axis, pos, childSize, scale);
        } else {
            const float offsetInCell = (childSize - child.sizeDelta()[axis]) * alignment;
            SetChildAlongAxisWithScale(child, axis, pos + offsetInCell, scale);
        }
        // Advances by the scaled size, matching how the totals were built: a child of 100 at scale
        // 0.5 with spacing 10 moves the position by 60.
        pos += childSize * scale + spacing_;
    });
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    // For a row, axis 0 is the running direction, so widths add up.
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    // For a column, axis 0 lies across it, so the widest child sets the width.
    CalcAlongAxis(0, true);
}

// ---- reflection
void HorizontalOrVerticalLayoutGroup::Reflect(ClassBuilder<HorizontalOrVerticalLayoutGroup>& c) {
    using ui_detail::kSetting;
    using G = HorizontalOrVerticalLayoutGroup;
    c.Doc("Children in a row or a column.");
    c.Property("spacing", &G::spacing, &G::SetSpacing).Usage(kSetting);
    // The per-axis flags act separately: force expand raises flexibility, control lets the group
    // assign sizes, and scale makes the child's local scale count.
    c.Property("childForceExpandWidth", &G::childForceExpandWidth, &G::SetChildForceExpandWidth)
        .Usage(kSetting);
    c.Property("childForceExpandHeight", &G::childForceExpandHeight, &G::SetChildForceExpandHeight)
        .Usage(kSetting);
    c.Property("childControlWidth", &G::childControlWidth, &G::SetChildControlWidth).Usage(kSetting);
    c.Property("childControlHeight", &G::childControlHeight, &G::SetChildControlHeight).Usage(kSetting);
    c.Property("childScaleWidth", &G::childScaleWidth, &G::SetChildScaleWidth).Usage(kSetting);
    c.Property("childScaleHeight", &G::childScaleHeight, &G::SetChildScaleHeight).Usage(kSetting);
    c.Property("reverseArrangement", &G::reverseArrangement, &G::SetReverseArrangement).Usage(kSetting);
}

}  // namespace tessary
