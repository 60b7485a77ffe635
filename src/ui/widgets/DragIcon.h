#pragma once
// DragIcon: drags an icon with its centre on the pointer, optionally kept inside a view area.
//
// On the first begin drag it remembers its own and its parent's rectangles and centres its anchors
// and pivot. While dragging, the input system's current pointer position is converted into the
// parent rectangle (with the UI camera) and becomes the anchored position; with `_viewAnchor` set the
// point is first limited to +-(view size - icon size) / 2 per axis (an icon larger than the view
// lands on the positive limit when the pointer is beyond it and on the negative one otherwise).
#include "platform/events/EventHandlers.h"
#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

class DragIcon : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    TESSARY_COMPONENT(DragIcon, Behaviour)

public:
    static void Reflect(ClassBuilder<DragIcon>& c);

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    // The drag step at a screen point (what OnDrag does with the current pointer position).
    void DragTo(const Vector2& screenPoint);

    Handle<RectTransform> _viewAnchor;
    Handle<RectTransform> _rectTransform;
    Handle<RectTransform> _parentRectTransform;
    bool isDraging = false;
    Handle<Camera> uicamera;
    bool _init = false;

private:
    Camera* UICamera();
    bool cameraLooked_ = false;
};

}  // namespace tessary
