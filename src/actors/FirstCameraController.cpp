/*
 * Turns pointer events on a UI panel into script calls carrying panel-local points. Awake settles
 * which rectangle and which camera the conversion uses; every press and drag then goes through
 * LocalPoint, and an event it cannot convert is dropped. Press stores the reference point in
 * _oldPosition, and OnDrag reports offsets against it, so a press or begin-drag has to come before
 * the drags it measures.
 */
#include "actors/FirstCameraController.h"

#include "platform/events/PointerEventData.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace tessary {

void FirstCameraController::Awake() {
    if (!background.TryGet()) background = sceneObject()->GetComponent<RectTransform>();
    canvas_ = sceneObject()->GetComponentInParent<Canvas>();
    // Other render modes leave uiCamera as it was, which is null unless something has set it.
    if (Canvas* canvas = canvas_.TryGet(); canvas && canvas->renderMode() == RenderMode::ScreenSpaceCamera) {
        uiCamera = canvas->worldCamera();
    }
}

bool FirstCameraController::LocalPoint(const PointerEventData& eventData, Vector2& point) const {
    const RectTransform* rect = background.TryGet();
    if (!rect) return false;
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, eventData.position, uiCamera.TryGet(),
                                                                    point);
}

void FirstCameraController::Press(const PointerEventData& eventData) {
    Vector2 point;
    if (!LocalPoint(eventData, point)) return;
    // Both pointer-down and begin-drag land here, so the later one resets the origin. Down at (10,
    // 5), begin-drag at (14, 5), then a drag to (20, 8) reports the offset (6, 3), not (10, 3).
    _oldPosition = point;
    if (onInput) onInput.Call(point, Vector2::zero());
}

void FirstCameraController::OnPointerDown(PointerEventData& eventData) { Press(eventData); }
void FirstCameraController::OnBeginDrag(PointerEventData& eventData) { Press(eventData); }

void FirstCameraController::OnDrag(PointerEventData& eventData) {
    Vector2 point;
    if (!LocalPoint(eventData, point)) return;
    // _oldPosition is not moved here: the offset is the total since the press, not the change
    // since the last event, so a script must not add the offsets up.
    if (onInput) onInput.Call(point, point - _oldPosition);
}

void FirstCameraController::OnEndDrag(PointerEventData& /*eventData*/) {
    if (onInputEnd) onInputEnd.Call();
}

// Release and end-drag share onInputEnd, so one gesture can call it twice; the script function has
// to tolerate the repeat.
void FirstCameraController::OnPointerUp(PointerEventData& /*eventData*/) {
    if (onInputEnd) onInputEnd.Call();
}

void FirstCameraController::OnPointerClick(PointerEventData& /*eventData*/) {
    if (onClickInput) onClickInput.Call();
}

void FirstCameraController::Reflect(ClassBuilder<FirstCameraController>& c) {
    c.Doc("Reports presses and drags on a UI panel to script functions for a first-person look.");
    c.Field("background", &FirstCameraController::background).Doc("the rectangle of the local points");
    c.Field("speed", &FirstCameraController::speed);
    c.Field("roateSpeed", &FirstCameraController::roateSpeed);
    c.Field("onInput", &FirstCameraController::onInput).Doc("called with (localPoint, offsetFromPress)");
    c.Field("onInputEnd", &FirstCameraController::onInputEnd);
    c.Field("onClickInput", &FirstCameraController::onClickInput);
    c.Field("uiCamera", &FirstCameraController::uiCamera).Usage(kUsageScript);
}

}  // namespace tessary
