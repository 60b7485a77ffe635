/*
 * Combines the values that several layout elements on one object report into a single size per
 * property. The width and height getters pass a small lambda to GetLayoutProperty, which does the
 * selection, and the Size functions pick a getter by axis. Nothing is cached, so each call asks
 * the live components again.
 */
#include "platform/ui/LayoutUtility.h"

#include <climits>

#include "platform/math/Mathf.h"
#include "platform/ui/ComponentQueries.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

float LayoutUtility::GetLayoutProperty(const RectTransform* rect, Property property, float defaultValue,
                                       const ILayoutElement** source) {
    // Cleared first, so source stays null when rect is null or when the default is returned.
    if (source) *source = nullptr;
    if (!rect) return 0.0f;
    float value = defaultValue;
    int maxPriority = INT_MIN;
    ui_detail::ForEachLive<ILayoutElement>(rect->sceneObject(), [&](ILayoutElement& e, Component&) {
        const int priority = e.layoutPriority();
        // An equal priority goes on to the value comparison below.
        if (priority < maxPriority) return true;
        const float v = property(e);
        // Skipped before maxPriority is raised, so a negative value cannot shut out lower
        // priorities: priority 1 with 50 and 80 plus priority 2 with -1 gives 80.
        if (v < 0.0f) return true;
        if (priority > maxPriority) {
            value = v;
            maxPriority = priority;
            if (source) *source = &e;
        } else if (v > value) {
            value = v;
            if (source) *source = &e;
        }
        return true;
    });
    return value;
}

float LayoutUtility::GetMinWidth(const RectTransform* rect) {
    return GetLayoutProperty(
        rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f);
}

float LayoutUtility::GetPreferredWidth(const RectTransform* rect) {
    // A minimum of 100 with a preferred width of 60 gives 100.
    return Mathf::Max(GetMinWidth(rect),
                      GetLayoutProperty(
                          rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f));
}

float LayoutUtility::GetFlexibleWidth(const RectTransform* rect) {
    return GetLayoutProperty(
        rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f);
}

float LayoutUtility::GetMinHeight(const RectTransform* rect) {
    return GetLayoutProperty(
        rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredHeight(const RectTransform* rect) {
    return Mathf::Max(GetMinHeight(rect),
                      GetLayoutProperty(
                          rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f));
}

float LayoutUtility::GetFlexibleHeight(const RectTransform* rect) {
    return GetLayoutProperty(
        rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    // Axis 0 is the width; any other value means the height.
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

}  // namespace tessary
