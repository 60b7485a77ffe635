#pragma once
// Linear layout groups: children in a row (HorizontalLayoutGroup) or a column (VerticalLayoutGroup).
//
// Per axis, for each child: with childControl<Axis> its min, preferred and flexible sizes come from
// LayoutUtility, otherwise all three are its current sizeDelta (flexible 0); childForceExpand
// raises flexible to at least 1; childScale multiplies all three by the child's local scale.
//
// Along the arrangement axis (the group's inputs are sums plus spacing between children plus
// padding; the group's flexible size is the sum):
//   size = the group's rect size; surplus = size - total preferred
//   with surplus > 0: no flexibility -> start at GetStartOffset(total preferred - padding);
//                     otherwise every child grows by flexible * surplus / total flexible
//   t = clamp01((size - total min) / (total preferred - total min))  (0 when they are equal)
//   child size = lerp(min, preferred, t) + flexible growth; children are placed one after the other
//   (in reverse order with reverseArrangement), spacing apart. A child whose size is not controlled
//   keeps its size and is offset inside its slot by (slot - size) * alignment.
// Across it (inputs: maxima plus padding):
//   inner = size - padding; child size = clamp(inner, min, flexible > 0 ? size : preferred), placed
//   at GetStartOffset(child size * scale) (uncontrolled: its own size, offset by alignment).
#include "platform/ui/LayoutGroup.h"

namespace tessary {

template <class T>
class ClassBuilder;

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    TESSARY_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)

public:
    static void Reflect(ClassBuilder<HorizontalOrVerticalLayoutGroup>& c);

    float spacing() const { return spacing_; }
    void SetSpacing(float value) { SetProperty(spacing_, value); }
    bool childForceExpandWidth() const { return childForceExpandWidth_; }
    void SetChildForceExpandWidth(bool value) { SetProperty(childForceExpandWidth_, value); }
    bool childForceExpandHeight() const { return childForceExpandHeight_; }
    void SetChildForceExpandHeight(bool value) { SetProperty(childForceExpandHeight_, value); }
    bool childControlWidth() const { return childControlWidth_; }
    void SetChildControlWidth(bool value) { SetProperty(childControlWidth_, value); }
    bool childControlHeight() const { return childControlHeight_; }
    void SetChildControlHeight(bool value) { SetProperty(childControlHeight_, value); }
    bool childScaleWidth() const { return childScaleWidth_; }
    void SetChildScaleWidth(bool value) { SetProperty(childScaleWidth_, value); }
    bool childScaleHeight() const { return childScaleHeight_; }
    void SetChildScaleHeight(bool value) { SetProperty(childScaleHeight_, value); }
    bool reverseArrangement() const { return reverseArrangement_; }
    void SetReverseArrangement(bool value) { SetProperty(reverseArrangement_, value); }

protected:
    HorizontalOrVerticalLayoutGroup() = default;
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;

    float spacing_ = 0.0f;
    bool childForceExpandWidth_ = true;
    bool childForceExpandHeight_ = true;
    bool childControlWidth_ = true;
    bool childControlHeight_ = true;
    bool childScaleWidth_ = false;
    bool childScaleHeight_ = false;
    bool reverseArrangement_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    TESSARY_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    HorizontalLayoutGroup() = default;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    TESSARY_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    VerticalLayoutGroup() = default;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

}  // namespace tessary
