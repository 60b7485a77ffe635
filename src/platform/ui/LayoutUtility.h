#pragma once
// LayoutUtility: the layout sizes of a rectangle, combined from its ILayoutElement components.
//
// For each property the enabled elements are considered; values below 0 are ignored; among the
// rest the highest layoutPriority wins and, at equal priority, the largest value. Without any
// value the default applies (0 for min and preferred, 0 for flexible). Preferred sizes are never
// below the min sizes.
#include "platform/ui/ILayoutElement.h"

namespace tessary {

class RectTransform;

struct LayoutUtility {
    static float GetMinSize(const RectTransform* rect, int axis);
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    static float GetMinWidth(const RectTransform* rect);
    static float GetPreferredWidth(const RectTransform* rect);
    static float GetFlexibleWidth(const RectTransform* rect);
    static float GetMinHeight(const RectTransform* rect);
    static float GetPreferredHeight(const RectTransform* rect);
    static float GetFlexibleHeight(const RectTransform* rect);

    using Property = float (*)(const ILayoutElement& element);
    // The combined value; source (when given) receives the element it came from, or null.
    static float GetLayoutProperty(const RectTransform* rect, Property property, float defaultValue,
                                   const ILayoutElement** source = nullptr);
};

}  // namespace tessary
