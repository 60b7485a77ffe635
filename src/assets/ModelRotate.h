#pragma once
// ModelRotate: on the image that shows the render texture, turns one of RenderTextureManager's
// models while the pointer drags over it. The screen width is split into one column per active
// model (in Target order, left to right); the column the drag starts in picks the model (the right
// edge picks the last one). Each drag step turns it by -(delta x * direction * speed) * frame time
// degrees. With no active model a drag does nothing.
#include "platform/events/EventHandlers.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class ModelRotate : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    TESSARY_COMPONENT(ModelRotate, Behaviour)

public:
    float speed = 50;
    Vector3 direction = Vector3(0, 1, 0);
    Handle<Transform> _targetTransform;
    Vector3 _eulerAngles;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    static void Reflect(ClassBuilder<ModelRotate>& c);
};

}  // namespace tessary
