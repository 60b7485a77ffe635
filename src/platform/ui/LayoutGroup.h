#pragma once
// LayoutGroup: the base of the groups that place their children.
//
// rectChildren: the active RectTransform children, except those whose every ILayoutIgnorer says
// ignoreLayout (a child with no ignorer counts). Collected by CalculateLayoutInputHorizontal.
//
// Placement helpers, in the group's rect with y growing downwards from the top edge:
//   GetStartOffset(axis, required) = padding start + (available - required - padding) * alignment
//       alignment = 0, 0.5, 1 for left/center/right (axis 0) or upper/middle/lower (axis 1)
//   SetChildAlongAxis(child, axis, pos, size, scale): anchors of the child become (0, 1), its size
//       on the axis `size`, its anchored position pos + size * pivot * scale (axis 0) or
//       -pos - size * (1 - pivot) * scale (axis 1). Without a size only the position is set.
//
// The group marks its layout dirty when enabled, when its children change, when a setting changes,
// and when its own rectangle changes size while it is a root group (no group above it). During the
// layout pass a dirty mark is delayed to the next canvas update.
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/text/TextGenerationSettings.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class RectTransform;

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
    TESSARY_COMPONENT(LayoutGroup, UIBehaviour)

public:
    static void Reflect(ClassBuilder<LayoutGroup>& c);

    const RectOffset& padding() const { return padding_; }
    void SetPadding(const RectOffset& padding);
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor alignment);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override = 0;
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }
    int layoutPriority() const override { return 0; }

    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }

    void OnRectTransformDimensionsChange() override;
    void OnTransformChildrenChanged() override { SetDirty(); }

protected:
    LayoutGroup() = default;
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;

    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    void SetChildAlongAxis(RectTransform& child, int axis, float pos) const;
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const;
    void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float scaleFactor) const;
    void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size,
                                    float scaleFactor) const;
    // No enabled ILayoutGroup on the parent.
    bool isRootLayoutGroup() const;
    void SetDirty();
    template <class T>
    void SetProperty(T& field, const T& value) {
        if (field == value) return;
        field = value;
        SetDirty();
    }

    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;

private:
    std::vector<RectTransform*> rectChildren_;
    Vector2 totalMin_;
    Vector2 totalPreferred_;
    Vector2 totalFlexible_;
};

}  // namespace tessary
