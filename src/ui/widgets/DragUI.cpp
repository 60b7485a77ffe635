/*
 * Moves a rectangle with the pointer by working in the local space of that rectangle's parent.
 * Each drag step resolves the target, converts the screen position through the cached UI camera
 * and applies the offset stored when the drag began, so OnBeginDrag has to come before OnDrag. The
 * script callback runs after the move, and also when there was no target or the conversion failed.
 * The script entry points registered in Reflect end in the same code or the same handlers.
 */
#include "ui/widgets/DragUI.h"

#include "platform/events/PointerEventData.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/RectTransformUtility.h"
#include "ui/widgets/UICameraLookup.h"

namespace tessary {

// An unset or destroyed target falls back to the component's own rectangle; callers still check
// the result for null.
RectTransform* DragUI::Target() const {
    if (RectTransform* t = target.TryGet()) return t;
    return RectTransform::Of(transform());
}

Camera* DragUI::UICamera() {
    if (!cameraLooked_) {
        // Set whatever the lookup returns, so a null camera is remembered too and the canvas walk
        // is not repeated on every drag event.
        cameraLooked_ = true;
        _uiCamera = Handle<Camera>(FindUICamera(transform()));
    }
    return _uiCamera.TryGet();
}

bool DragUI::PointerInParent(const PointerEventData& eventData, Vector2& point) {
    RectTransform* t = Target();
    if (!t) return false;
    // The parent's space stays still while the target moves; measuring in the target's own space
    // would shift the reference with each step.
    RectTransform* parent = RectTransform::Of(t->parent());
    if (!parent) return false;
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, eventData.position, UICamera(), point);
}

void DragUI::OnBeginDrag(PointerEventData& eventData) {
    Vector2 p;
    if (RectTransform* t = Target(); t && PointerInParent(eventData, p)) {
        // With the target at (100, 50) and the pointer at (90, 40), the offset is (10, 10); a
        // later pointer at (120, 40) puts the target at (130, 50), so it does not jump to the
        // pointer.
        offset = t->anchoredPosition() - p;
        t->SetAsLastSibling();
    }
    beginDragHandler.Call();
}

void DragUI::OnDrag(PointerEventData& eventData) {
    Vector2 p;
    if (RectTransform* t = Target(); t && PointerInParent(eventData, p)) t->SetAnchoredPosition(offset + p);
    dragHandler.Call();
}

void DragUI::OnEndDrag(PointerEventData& /*eventData*/) { endDragHandler.Call(); }
void DragUI::OnPointerDown(PointerEventData& /*eventData*/) { pointDownHandler.Call(); }
void DragUI::OnPointerUp(PointerEventData& /*eventData*/) { pointUpHandler.Call(); }

void DragUI::OnDestroy() {
    for (LuaFunction* fn : {&beginDragHandler, &endDragHandler, &dragHandler, &pointDownHandler, &pointUpHandler}) {
        // Release comes before the reset, which leaves an unset function that later calls skip.
        fn->Release();
        *fn = LuaFunction();
    }
}

void DragUI::Reflect(ClassBuilder<DragUI>& c) {
    c.Doc("Drags a layout rectangle with the pointer and reports to script callbacks.");
    c.Field("beginDragHandler", &DragUI::beginDragHandler, kUsageScript);
    c.Field("endDragHandler", &DragUI::endDragHandler, kUsageScript);
    c.Field("dragHandler", &DragUI::dragHandler, kUsageScript);
    c.Field("pointDownHandler", &DragUI::pointDownHandler, kUsageScript);
    c.Field("pointUpHandler", &DragUI::pointUpHandler, kUsageScript);
    c.Field("target", &DragUI::target).Doc("the rectangle to move (default: its own)");
    c.Field("offset", &DragUI::offset, kUsageScript).Doc("the grab offset of the current drag");
    c.Method("SetTarget", &DragUI::SetTarget).Args({"target"});
    c.Property("Target", &DragUI::Target);
    c.Property("UICamera", &DragUI::UICamera);
    // Scripts drive a drag with screen positions (the event data the event system would carry).
    c.Method("OnBeginDrag", +[](DragUI& d, Vector2 screenPosition) {
         PointerEventData e;
         // Position is the only event field the drag code reads, so nothing else is filled in.
         e.position = screenPosition;
         d.OnBeginDrag(e);
     }).Args({"screenPosition"});
    c.Method("OnDrag", +[](DragUI& d, Vector2 screenPosition) {
         PointerEventData e;
         e.position = screenPosition;
         d.OnDrag(e);
     }).Args({"screenPosition"});
    c.Method("OnEndDrag", +[](DragUI& d) { d.endDragHandler.Call(); });
    c.Method("OnPointerDown", +[](DragUI& d) { d.pointDownHandler.Call(); });
    c.Method("OnPointerUp", +[](DragUI& d) { d.pointUpHandler.Call(); });
}

}  // namespace tessary
