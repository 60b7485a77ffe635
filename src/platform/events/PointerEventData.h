#pragma once
// PointerEventData: the record of one pointer (a mouse button or a finger) as the input module
// tracks it from frame to frame, and as every pointer handler receives it.
//
// Positions are screen pixels (origin bottom-left). pointerPress is the object that received the
// press (or the click handler when nothing handled the press); pointerDrag the drag handler found
// at press time; pointerEnter the object under the pointer; hovered every object between
// pointerEnter and the root that received an enter event. Object fields are checked handles: a
// destroyed object reads as null.
#include <vector>

#include "platform/events/BaseEventData.h"
#include "platform/events/RaycastResult.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Camera;
class SceneObject;

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };

    using BaseEventData::BaseEventData;

    // Mouse buttons use -1 (left), -2 (right), -3 (middle); touches their finger id.
    int pointerId = -1;
    Vector2 position;
    // Movement since the previous frame.
    Vector2 delta;
    Vector2 pressPosition;
    InputButton button = InputButton::Left;
    // Presses in a row on the same object, each within 0.3 s (unscaled time) of the previous one.
    int clickCount = 0;
    // Unscaled time of the last press.
    float clickTime = 0.0f;
    Vector2 scrollDelta;
    bool eligibleForClick = false;
    bool dragging = false;
    // Begin drag only after the pointer moved the event system's drag threshold from the press.
    bool useDragThreshold = true;

    Handle<SceneObject> pointerEnter;
    Handle<SceneObject> rawPointerPress;
    Handle<SceneObject> pointerDrag;
    // The object that will receive the click (the click handler found at press time).
    Handle<SceneObject> pointerClick;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Handle<SceneObject>> hovered;

    SceneObject* pointerPress() const;
    // Remembers the previous press target in lastPress when it changes.
    void SetPointerPress(SceneObject* object);
    // The press target before the current one (double-click detection).
    SceneObject* lastPress() const;
    const Handle<SceneObject>& pointerPressHandle() const { return pointerPress_; }

    // Event cameras of the current and the press raycast (null: overlay, or no raycast).
    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }

private:
    Handle<SceneObject> pointerPress_;
    Handle<SceneObject> lastPress_;
};

}  // namespace tessary
