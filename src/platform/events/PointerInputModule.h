#pragma once
// PointerInputModule: the pointer logic shared by input modules - one PointerEventData per
// pointer, and the press / move / drag / release rules.
//
// Press (PressedThisFrame): eligibleForClick, delta 0, not dragging, useDragThreshold, press
//   position and raycast recorded; the selection is cleared when the new object's select handler
//   differs from it; pointer-down runs up the hierarchy from the object under the pointer (when no
//   object takes it, the click handler becomes the press target); clickCount grows when the same
//   target is pressed again within 0.3 s (unscaled time) of the previous press, else it is 1;
//   pointerDrag = the drag handler (self or ancestor), which gets initialize-potential-drag.
// Move: enter/exit (BaseInputModule::HandlePointerExitAndEnter).
// Drag (while the pointer moves and has a drag handler): begin-drag once the pointer is
//   pixelDragThreshold away from the press position (at once without useDragThreshold); from then
//   on the press target, when it is not the drag handler, receives pointer-up and loses the click;
//   drag on every frame with movement.
// Release: pointer-up on the press target; click when eligible and the release happens over the
//   press target or its click handler; drop up the hierarchy from the object under the pointer when
//   dragging; end-drag when dragging; touches also exit everything on release.
#include <map>
#include <memory>

#include "platform/events/BaseInputModule.h"
#include "platform/input/InputState.h"

namespace tessary {

class PointerInputModule : public BaseInputModule {
    TESSARY_COMPONENT(PointerInputModule, BaseInputModule)

public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;
    // Seconds between two presses that still count as one multi-click.
    static constexpr float kClickInterval = 0.3f;

    // The pointer's record as of the last step, or null (touches are dropped when released).
    PointerEventData* GetLastPointerEventData(int pointerId) const;
    bool IsPointerOverGameObject(int pointerId) const override;

    struct ButtonState {
        PointerEventData::FramePressState buttonState = PointerEventData::FramePressState::NotChanged;
        PointerEventData* buttonData = nullptr;
        bool PressedThisFrame() const {
            return buttonState == PointerEventData::FramePressState::Pressed ||
                   buttonState == PointerEventData::FramePressState::PressedAndReleased;
        }
        bool ReleasedThisFrame() const {
            return buttonState == PointerEventData::FramePressState::Released ||
                   buttonState == PointerEventData::FramePressState::PressedAndReleased;
        }
    };
    struct MouseState {
        ButtonState left, right, middle;
        bool AnyPressesThisFrame() const;
        bool AnyReleasesThisFrame() const;
    };

    static bool ShouldStartDrag(const Vector2& pressPosition, const Vector2& currentPosition, float threshold,
                                bool useDragThreshold);

protected:
    PointerInputModule() = default;
    void DeactivateModule() override;

    // The record of a pointer; `created` tells whether it was new.
    PointerEventData& GetPointerData(int pointerId, bool& created);
    void RemovePointerData(int pointerId);
    // The record of a touch, updated and raycast; pressed/released from its phase.
    PointerEventData& GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
    // The three mouse buttons' records (sharing position, delta, scroll and raycast).
    MouseState& GetMousePointerEventData();

    void ProcessMove(PointerEventData& eventData);
    void ProcessDrag(PointerEventData& eventData);
    // The press and release rules (top of this file). Touches also handle enter on press and exit
    // on release.
    void ProcessPress(PointerEventData& eventData, bool pressed, bool released, bool isTouch);
    // Exit for every pointer, forget them, clear the selection.
    void ClearSelection();
    void DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& pointerEvent);

    std::map<int, std::unique_ptr<PointerEventData>> pointerData_;

private:
    void Release(PointerEventData& eventData, SceneObject* currentOverGo);
    MouseState mouseState_;
};

}  // namespace tessary
