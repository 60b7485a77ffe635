#pragma once
// ListLayoutBridge: how a list view talks to the layout group on its container. The group places
// the shown items; the bridge reports its kind (0 stack, 1 grid), spacing along the scroll axis and
// grid constraint, and turns the list's filler sizes - the space of the hidden items before and
// after the shown ones - into the group's padding at both ends of the scroll axis.
#include "platform/scene/Handle.h"
#include "platform/ui/RectOffset.h"

namespace tessary {

class LayoutGroup;
class RectTransform;

class ListLayoutBridge {
public:
    // The bridge of the layout group on `container`; invalid without one.
    ListLayoutBridge(RectTransform* container, bool vertical);

    bool IsValid() const;
    // 1 for a grid, 0 for a row or column.
    int GetLayoutType() const;
    // Whether items fill the cross axis first (a grid filling rows of a vertical list).
    bool IsHorizontal() const;
    float GetSpacing() const;
    float GetCrossSpacing() const;
    int ConstraintCount() const;
    // Padding the list had before any filler, at the scroll axis's start and end.
    float StartPadding() const;
    float EndPadding() const;
    void SetFiller(float first, float last);
    void UpdateLayout();

private:
    Handle<LayoutGroup> mGroup;
    Handle<RectTransform> mContainer;
    bool mVertical = true;
    RectOffset mBasePadding;
};

}  // namespace tessary
