/*
 * Keeps the press history of a pointer and looks up the cameras behind its raycasts.
 */
#include "platform/events/PointerEventData.h"

#include "platform/events/BaseRaycaster.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

SceneObject* PointerEventData::pointerPress() const { return pointerPress_.TryGet(); }
SceneObject* PointerEventData::lastPress() const { return lastPress_.TryGet(); }

// Setting the same object again leaves lastPress alone. Press A, release (null), and lastPress is
// A, which is what the next press on A is compared with.
void PointerEventData::SetPointerPress(SceneObject* object) {
    const Handle<SceneObject> next(object);
    if (next == pointerPress_) return;
    lastPress_ = pointerPress_;
    pointerPress_ = next;
}

Camera* PointerEventData::enterEventCamera() const {
    const BaseRaycaster* module = pointerCurrentRaycast.module.TryGet();
    return module ? module->eventCamera() : nullptr;
}

Camera* PointerEventData::pressEventCamera() const {
    const BaseRaycaster* module = pointerPressRaycast.module.TryGet();
    return module ? module->eventCamera() : nullptr;
}

}  // namespace tessary
