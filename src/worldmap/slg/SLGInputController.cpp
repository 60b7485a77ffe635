/*
 * Forwards pointer events to script functions and keeps just enough state to tell a click from a
 * drag or a long press. The press and release handlers store two clock readings, the drag handlers
 * keep a flag, and the click handler reads all three. It therefore relies on the event system
 * sending down and up before click.
 */
#include "worldmap/slg/SLGInputController.h"

#include "platform/events/PointerEventData.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {

double SLGInputController::Now() const { return world()->time().realtimeSinceStartup(); }

void SLGInputController::OnBeginDrag(PointerEventData& /*eventData*/) {
    // The script runs before the flag is set, so IsDragging still reads false inside onBeginDrag;
    // onEndDrag mirrors this and still sees true.
    onBeginDrag.Call();
    _isDragging = true;
}

void SLGInputController::OnDrag(PointerEventData& /*eventData*/) { onDragging.Call(); }

void SLGInputController::OnEndDrag(PointerEventData& /*eventData*/) {
    onEndDrag.Call();
    _isDragging = false;
}

void SLGInputController::OnPointerDown(PointerEventData& /*eventData*/) {
    onPointDown.Call();
    _pointDownTime = Now();
}

void SLGInputController::OnPointerUp(PointerEventData& /*eventData*/) {
    onPointUp.Call();
    _pointUpTime = Now();
}

void SLGInputController::OnPointerClick(PointerEventData& eventData) {
    if (_isDragging) return;
    // With the default 0.5, a press at 10.0 s released at 10.3 s clicks, while one held for
    // exactly 0.5 s does not.
    if (_pointUpTime - _pointDownTime < _clickIntervalTime) onClick.Call(eventData.position);
}

void SLGInputController::Reflect(ClassBuilder<SLGInputController>& c) {
    c.Doc("The world map's full-screen input surface: pointer events to script functions.");
    c.Field("onBeginDrag", &SLGInputController::onBeginDrag).Doc("called when a drag begins");
    c.Field("onDragging", &SLGInputController::onDragging).Doc("called on every drag move");
    c.Field("onEndDrag", &SLGInputController::onEndDrag).Doc("called when a drag ends");
    c.Field("onPointDown", &SLGInputController::onPointDown).Doc("called on a press");
    c.Field("onPointUp", &SLGInputController::onPointUp).Doc("called on a release");
    c.Field("onClick", &SLGInputController::onClick)
        .Doc("called with the screen position (Vector2) of a short press that was not a drag");
    c.Field("_clickIntervalTime", &SLGInputController::_clickIntervalTime)
        .Doc("longest press that clicks, seconds");
    c.Property("IsDragging", &SLGInputController::IsDragging);
    c.Method("SetClickIntervalTime", &SLGInputController::SetClickIntervalTime).Args({"seconds"});
}

}  // namespace tessary
