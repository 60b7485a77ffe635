#pragma once
// DragUI: drags a layout rectangle (Target: `target`, or the component's own rectangle) with the
// pointer and reports to script callbacks (called with no arguments; unset ones are skipped).
//
// Begin drag converts the pointer into the parent rectangle of Target (with the UI camera), keeps
// the grab offset, raises Target to the last sibling and calls beginDragHandler; each drag moves
// Target to offset + pointer and calls dragHandler. End drag, pointer down and up call their
// handlers. The UI camera is that of the nearest canvas above, looked up on first use; without a
// canvas above, the conversion works as for an overlay canvas (no camera). Destroying the component
// releases every held script function.
#include "platform/events/EventHandlers.h"
#include "platform/math/Vector2.h"
#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

class DragUI : public Behaviour,
               public IBeginDragHandler,
               public IDragHandler,
               public IEndDragHandler,
               public IPointerDownHandler,
               public IPointerUpHandler {
    TESSARY_COMPONENT(DragUI, Behaviour)

public:
    static void Reflect(ClassBuilder<DragUI>& c);

    void SetTarget(RectTransform* rect) { target = Handle<RectTransform>(rect); }
    RectTransform* Target() const;
    Camera* UICamera();

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    LuaFunction beginDragHandler;
    LuaFunction endDragHandler;
    LuaFunction dragHandler;
    LuaFunction pointDownHandler;
    LuaFunction pointUpHandler;
    Handle<Camera> _uiCamera;
    Handle<RectTransform> target;
    Vector2 offset;

protected:
    void OnDestroy() override;

private:
    // The pointer in the parent rectangle of Target; false when it does not reach the plane.
    bool PointerInParent(const PointerEventData& eventData, Vector2& point);
    bool cameraLooked_ = false;
};

}  // namespace tessary
