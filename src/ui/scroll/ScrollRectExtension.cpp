/*
 * Chooses at the start of a drag between this view and the enclosing one, and keeps the choice in
 * dragDir for the events that follow. Awake must run first, since it finds the enclosing view and
 * fixes this view's own axis.
 */
#include "ui/scroll/ScrollRectExtension.h"

#include <cmath>

#include "platform/events/PointerEventData.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace tessary {

void ScrollRectExtension::Awake() {
    ScrollRect::Awake();
    upperScroll = {};
    // The search starts at the parent so that this view cannot find itself.
    if (Transform* parent = transform()->parent())
        if (ScrollRect* upper = parent->sceneObject()->GetComponentInParent<ScrollRect>(true)) upperScroll = upper;
    if (horizontal() && vertical()) {
        Log::Warning("不能同时选择Horizontal和Vertical,同时选择时默认仅Horizontal");
        SetVertical(false);
    }
    dir = horizontal() ? Direction::Horizontal : Direction::Vertical;
}

void ScrollRectExtension::OnBeginDrag(PointerEventData& eventData) {
    if (ScrollRect* upper = upperScroll.TryGet()) {
        // A delta of (3, -8) is Vertical, and so is a tie; a horizontal view then hands that drag
        // upward.
        dragDir = std::fabs(eventData.delta.x) > std::fabs(eventData.delta.y) ? Direction::Horizontal : Direction::Vertical;
        if (dragDir != dir) {
            upper->OnBeginDrag(eventData);
            return;
        }
    }
    ScrollRect::OnBeginDrag(eventData);
}

void ScrollRectExtension::OnDrag(PointerEventData& eventData) {
    // The handle is resolved on each event: if the upper view disappears during a drag, events
    // fall back to this view.
    if (ToUpper()) upperScroll.TryGet()->OnDrag(eventData);
    else ScrollRect::OnDrag(eventData);
}

void ScrollRectExtension::OnEndDrag(PointerEventData& eventData) {
    if (ToUpper()) upperScroll.TryGet()->OnEndDrag(eventData);
    else ScrollRect::OnEndDrag(eventData);
}

void ScrollRectExtension::OnScroll(PointerEventData& eventData) {
    if (ToUpper()) upperScroll.TryGet()->OnScroll(eventData);
    else ScrollRect::OnScroll(eventData);
}

}  // namespace tessary
