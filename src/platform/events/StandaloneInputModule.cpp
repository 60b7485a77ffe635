/*
 * Turns one frame of input state into pointer, selection and keyboard events. Process drives the
 * rest: it settles whether a mouse is present, updates the selected object, runs touches or the
 * mouse, and ends with keyboard navigation. The used flag of the update and move events decides
 * whether the later keyboard steps run. The touch, mouse and navigation steps rely on Process
 * having returned early when there is no event system or input.
 */
#include "platform/events/StandaloneInputModule.h"

#include "platform/events/EventSystem.h"
#include "platform/events/ExecuteEvents.h"
#include "platform/scene/World.h"

namespace tessary {

void StandaloneInputModule::OnEnable() {
    // Presence must be earned again after each enable; this also discards a value forced through
    // SetMousePresent beforehand, so forcing has to come after enabling.
    mousePresent_ = false;
    PointerInputModule::OnEnable();
}

void StandaloneInputModule::UpdateModule() {
    const InputState* in = input();
    // Presence is a latch: once set, the scan is skipped until the next enable, so a mouse
    // returning to the origin still counts as present.
    if (!in || mousePresent_) return;
    bool used = in->mousePosition() != Vector3() || in->mouseScrollDelta() != Vector2();
    for (int button = 0; button < InputState::kMouseButtons && !used; ++button) {
        used = in->GetMouseButton(button) || in->GetMouseButtonDown(button) || in->GetMouseButtonUp(button);
    }
    mousePresent_ = used;
}

void StandaloneInputModule::ActivateModule() {
    EventSystem* es = eventSystem();
    if (!es) return;
    SceneObject* toSelect = es->currentSelectedGameObject();
    if (!toSelect) toSelect = es->firstSelectedGameObject();
    es->SetSelectedGameObject(toSelect, &GetBaseEventData());
}

void StandaloneInputModule::Process() {
    EventSystem* es = eventSystem();
    if (!es || !input()) return;
    UpdateModule();
    bool usedEvent = SendUpdateEventToSelectedObject();
    // Touches are processed first, and a single touch keeps the mouse out for the whole frame,
    // even when that touch is only being released.
    if (!ProcessTouchEvents() && mousePresent_) ProcessMouseEvent();
    if (es->sendNavigationEvents()) {
        if (!usedEvent) usedEvent = SendMoveEventToSelectedObject();
        if (!usedEvent) SendSubmitEventToSelectedObject();
    }
}

bool StandaloneInputModule::ProcessTouchEvents() {
    const InputState* in = input();
    // A copy: handlers cannot change this frame's touches, but the list must not move under us.
    const std::vector<Touch> touches = in->touches();
    for (const Touch& touch : touches) {
        bool pressed = false, released = false;
        PointerEventData& data = GetTouchPointerEventData(touch, pressed, released);
        // The press runs before move and drag, so a touch that begins this frame has its press
        // position recorded before ProcessDrag measures against it.
        ProcessPress(data, pressed, released, true);
        if (!released) {
            ProcessMove(data);
            ProcessDrag(data);
        } else {
            // A released touch gets no move or drag, because ProcessPress has already sent its
            // exits. The data reference must not be used after this call.
            RemovePointerData(data.pointerId);
        }
    }
    return !touches.empty();
}

void StandaloneInputModule::ProcessMouseEvent() {
    MouseState& mouse = GetMousePointerEventData();
    PointerEventData& left = *mouse.left.buttonData;

    ProcessPress(left, mouse.left.PressedThisFrame(), mouse.left.ReleasedThisFrame(), false);
    // The three buttons share one position and raycast, so only the left record drives enter and
    // exit; doing the same for the others would repeat the hover events.
    ProcessMove(left);
    ProcessDrag(left);

    ProcessPress(*mouse.right.buttonData, mouse.right.PressedThisFrame(), mouse.right.ReleasedThisFrame(),
                 false);
    ProcessDrag(*mouse.right.buttonData);
    ProcessPress(*mouse.middle.buttonData, mouse.middle.PressedThisFrame(), mouse.middle.ReleasedThisFrame(),
                 false);
    ProcessDrag(*mouse.middle.buttonData);

    if (left.IsScrolling()) {
        SceneObject* scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(left.pointerCurrentRaycast.object());
        ExecuteEvents::ExecuteHierarchy(scrollHandler, left, &ExecuteEvents::scrollHandler);
    }
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject() {
    EventSystem* es = eventSystem();
    SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected) return false;
    BaseEventData& data = GetBaseEventData();
    ExecuteEvents::Execute(selected, data, &ExecuteEvents::updateSelectedHandler);
    return data.used();
}

bool StandaloneInputModule::SendMoveEventToSelectedObject() {
    const InputState* in = input();
    EventSystem* es = eventSystem();
    const World* w = world();
    const double now = w ? w->time().unscaledTime() : 0.0;
    const bool pressedThisFrame = in->GetKeyDown(KeyCode::LeftArrow) || in->GetKeyDown(KeyCode::RightArrow) ||
                                  in->GetKeyDown(KeyCode::UpArrow) || in->GetKeyDown(KeyCode::DownArrow);
    const float x =
        (in->GetKey(KeyCode::RightArrow) ? 1.0f : 0.0f) - (in->GetKey(KeyCode::LeftArrow) ? 1.0f : 0.0f);
    const float y =
        (in->GetKey(KeyCode::UpArrow) ? 1.0f : 0.0f) - (in->GetKey(KeyCode::DownArrow) ? 1.0f : 0.0f);
    // Keys pressed and released within the frame still count for that frame.
    const float xDown = x != 0.0f ? x
                                  : (in->GetKeyDown(KeyCode::RightArrow) ? 1.0f : 0.0f) -
                                        (in->GetKeyDown(KeyCode::LeftArrow) ? 1.0f : 0.0f);
    const float yDown = y != 0.0f ? y
                                  : (in->GetKeyDown(KeyCode::UpArrow) ? 1.0f : 0.0f) -
                                        (in->GetKeyDown(KeyCode::DownArrow) ? 1.0f : 0.0f);
    if (xDown == 0.0f && yDown == 0.0f) {
        // With no net direction the repeat count starts over, so the next move is followed by the
        // long repeatDelay instead of the short interval.
        consecutiveMoves_ = 0;
        return false;
    }
    // A fresh press skips the timer, so quick tapping is not limited by the repeat rate; only held
    // keys wait.
    if (!pressedThisFrame && now < nextMoveTime_) return false;

    AxisEventData& axis = GetAxisEventData(xDown, yDown, 0.6f);
    if (axis.moveDir != MoveDirection::None) {
        ExecuteEvents::Execute(es ? es->currentSelectedGameObject() : nullptr, axis,
                               &ExecuteEvents::moveHandler);
    }
    if (pressedThisFrame) consecutiveMoves_ = 0;
    // With the defaults, a press at 10.0 s sets the next move to 10.5; if that fires on time, the
    // count is 1 and the following one is due at 10.6. Times are counted from the current frame,
    // so a late frame delays later repeats instead of causing a burst.
    nextMoveTime_ = now + (consecutiveMoves_ == 0 ? repeatDelay : 1.0 / inputActionsPerSecond);
    ++consecutiveMoves_;
    return axis.used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject() {
    const InputState* in = input();
    EventSystem* es = eventSystem();
    SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected) return false;
    BaseEventData& data = GetBaseEventData();
    if (in->GetKeyDown(submitKey) || in->GetKeyDown(alternateSubmitKey)) {
        ExecuteEvents::Execute(selected, data, &ExecuteEvents::submitHandler);
    }
    // The selection is read again because the submit handler may have changed or cleared it. Both
    // events share one record, so the result reports use by either.
    if (in->GetKeyDown(cancelKey))
        ExecuteEvents::Execute(es->currentSelectedGameObject(), data, &ExecuteEvents::cancelHandler);
    return data.used();
}

}  // namespace tessary
