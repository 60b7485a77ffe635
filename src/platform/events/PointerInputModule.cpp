/*
 * Turns raw mouse and touch input into pointer events on the objects under the pointer. Each
 * pointer id has one record that lives from frame to frame: the Get functions refresh its
 * position, movement and raycast, and ProcessPress, ProcessMove and ProcessDrag read it and send
 * the events. A press stores the press, click and drag targets in the record, dragging works on
 * them, and Release sends the closing events and clears them. The record must therefore be
 * refreshed before it is processed in a frame.
 */
#include "platform/events/PointerInputModule.h"

#include "platform/events/EventSystem.h"
#include "platform/events/ExecuteEvents.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

// A button can go down and up within one frame; that case is tested first, or the release would be
// lost behind the press.
PointerEventData::FramePressState StateForMouseButton(const InputState& input, int button) {
    const bool pressed = input.GetMouseButtonDown(button);
    const bool released = input.GetMouseButtonUp(button);
    if (pressed && released) return PointerEventData::FramePressState::PressedAndReleased;
    if (pressed) return PointerEventData::FramePressState::Pressed;
    if (released) return PointerEventData::FramePressState::Released;
    return PointerEventData::FramePressState::NotChanged;
}

// The right and middle buttons share the left button's pointer position and raycast.
void CopyFromTo(const PointerEventData& from, PointerEventData& to) {
    to.position = from.position;
    to.delta = from.delta;
    to.scrollDelta = from.scrollDelta;
    to.pointerCurrentRaycast = from.pointerCurrentRaycast;
    // ProcessPress compares pointerEnter with the object under the pointer on release, so the
    // other buttons need the object the mouse has entered.
    to.pointerEnter = from.pointerEnter;
}

}  // namespace

bool PointerInputModule::MouseState::AnyPressesThisFrame() const {
    return left.PressedThisFrame() || right.PressedThisFrame() || middle.PressedThisFrame();
}

bool PointerInputModule::MouseState::AnyReleasesThisFrame() const {
    return left.ReleasedThisFrame() || right.ReleasedThisFrame() || middle.ReleasedThisFrame();
}

bool PointerInputModule::ShouldStartDrag(const Vector2& pressPosition, const Vector2& currentPosition,
                                         float threshold, bool useDragThreshold) {
    if (!useDragThreshold) return true;
    // Compares squares to avoid a root, and reaching the threshold is enough. With threshold 10, a
    // move of (6, 8) gives 36 + 64 = 100 and starts the drag, while (5, 8) gives 89 and does not.
    return (pressPosition - currentPosition).sqrMagnitude() >= threshold * threshold;
}

PointerEventData* PointerInputModule::GetLastPointerEventData(int pointerId) const {
    auto it = pointerData_.find(pointerId);
    return it == pointerData_.end() ? nullptr : it->second.get();
}

// Answers from the stored record without a new raycast; an unknown pointer, or one whose entered
// object was destroyed, gives false.
bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* data = GetLastPointerEventData(pointerId);
    return data && !data->pointerEnter.IsNull();
}

// Each record is allocated on its own, so a reference to it stays valid while records for other
// pointers are added. It ends when RemovePointerData or ClearSelection drops it.
PointerEventData& PointerInputModule::GetPointerData(int pointerId, bool& created) {
    auto it = pointerData_.find(pointerId);
    created = it == pointerData_.end();
    if (created) {
        auto data = std::make_unique<PointerEventData>(eventSystem());
        data->pointerId = pointerId;
        it = pointerData_.emplace(pointerId, std::move(data)).first;
    }
    return *it->second;
}

void PointerInputModule::RemovePointerData(int pointerId) { pointerData_.erase(pointerId); }

PointerEventData& PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed,
                                                               bool& released) {
    bool created = false;
    PointerEventData& data = GetPointerData(touch.fingerId, created);
    data.Reset();
    // A finger seen for the first time counts as pressed whatever its phase, so a missed Began
    // still yields a press.
    pressed = created || touch.phase == TouchPhase::Began;
    released = touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::Ended;
    if (created) data.position = touch.position;
    // A pressing finger has not travelled: the old position may belong to an earlier touch, and
    // the jump from there must not count as movement.
    data.delta = pressed ? Vector2() : touch.position - data.position;
    data.position = touch.position;
    data.button = PointerEventData::InputButton::Left;
    // A cancelled touch is over nothing, so a release processed with this record finds no click
    // handler and no drop target.
    if (touch.phase == TouchPhase::Canceled) {
        data.pointerCurrentRaycast = {};
    } else if (EventSystem* es = eventSystem()) {
        es->RaycastAll(data, raycastResultCache_);
        data.pointerCurrentRaycast = FindFirstRaycast(raycastResultCache_);
        raycastResultCache_.clear();
    }
    return data;
}

PointerInputModule::MouseState& PointerInputModule::GetMousePointerEventData() {
    InputState* in = input();
    bool created = false;
    PointerEventData& left = GetPointerData(kMouseLeftId, created);
    left.Reset();
    const Vector3 mouse = in ? in->mousePosition() : Vector3();
    const Vector2 position(mouse.x, mouse.y);
    // A new record starts at the current position; otherwise the first delta would be the whole
    // distance from the origin, such as (400, 300).
    if (created) left.position = position;
    left.delta = position - left.position;
    left.position = position;
    left.scrollDelta = in ? in->mouseScrollDelta() : Vector2();
    left.button = PointerEventData::InputButton::Left;
    if (EventSystem* es = eventSystem()) {
        es->RaycastAll(left, raycastResultCache_);
        left.pointerCurrentRaycast = FindFirstRaycast(raycastResultCache_);
        raycastResultCache_.clear();
    }

    PointerEventData& right = GetPointerData(kMouseRightId, created);
    right.Reset();
    CopyFromTo(left, right);
    right.button = PointerEventData::InputButton::Right;
    PointerEventData& middle = GetPointerData(kMouseMiddleId, created);
    middle.Reset();
    CopyFromTo(left, middle);
    middle.button = PointerEventData::InputButton::Middle;

    // Without an input state no button changes, so neither a press nor a release is reported.
    const auto none = PointerEventData::FramePressState::NotChanged;
    mouseState_.left = {in ? StateForMouseButton(*in, 0) : none, &left};
    mouseState_.right = {in ? StateForMouseButton(*in, 1) : none, &right};
    mouseState_.middle = {in ? StateForMouseButton(*in, 2) : none, &middle};
    return mouseState_;
}

void PointerInputModule::ProcessMove(PointerEventData& eventData) {
    HandlePointerExitAndEnter(eventData, eventData.pointerCurrentRaycast.object());
}

void PointerInputModule::ProcessDrag(PointerEventData& eventData) {
    // A pointer that rests sends no drag events, even in the middle of a drag.
    if (!eventData.IsPointerMoving() || eventData.pointerDrag.IsNull()) return;
    const EventSystem* es = eventSystem();
    const float threshold = es ? static_cast<float>(es->pixelDragThreshold()) : 10.0f;
    // The begin event goes out once per drag. Its handler still sees dragging as false, and the
    // first drag event follows in the same call.
    if (!eventData.dragging &&
        ShouldStartDrag(eventData.pressPosition, eventData.position, threshold, eventData.useDragThreshold)) {
        ExecuteEvents::Execute(eventData.pointerDrag.TryGet(), eventData, &ExecuteEvents::beginDragHandler);
        eventData.dragging = true;
    }
    if (!eventData.dragging) return;
    // Once a drag runs, the press target (when it is not the dragged object) is released without a click.
    SceneObject* press = eventData.pointerPress();
    if (press != eventData.pointerDrag.TryGet()) {
        ExecuteEvents::Execute(press, eventData, &ExecuteEvents::pointerUpHandler);
        eventData.eligibleForClick = false;
        eventData.SetPointerPress(nullptr);
        eventData.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(eventData.pointerDrag.TryGet(), eventData, &ExecuteEvents::dragHandler);
}

// Pressing anything whose nearest select handler is not the current selection clears the
// selection, empty space included. Pressing inside the selected object keeps it. Selecting the new
// object is left to the handlers.
void PointerInputModule::DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& pointerEvent) {
    EventSystem* es = eventSystem();
    if (!es) return;
    SceneObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (selectHandler != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr, &pointerEvent);
}

void PointerInputModule::ProcessPress(PointerEventData& eventData, bool pressed, bool released,
                                      bool isTouch) {
    SceneObject* currentOverGo = eventData.pointerCurrentRaycast.object();
    // Handlers called below may destroy the object under the pointer, so it is held by handle and
    // read again before each use; after destruction it reads as null.
    const Handle<SceneObject> over(currentOverGo);
    if (pressed) {
        eventData.eligibleForClick = true;
        // The movement that led to the press must not count towards a drag.
        eventData.delta = Vector2();
        eventData.dragging = false;
        eventData.useDragThreshold = true;
        eventData.pressPosition = eventData.position;
        eventData.pointerPressRaycast = eventData.pointerCurrentRaycast;

        DeselectIfSelectionChanged(currentOverGo, eventData);
        if (isTouch && eventData.pointerEnter.TryGet() != over.TryGet()) {
            // A finger arrives where it presses: enter first.
            HandlePointerExitAndEnter(eventData, over.TryGet());
        }

        // The press goes to the nearest ancestor that handles pointer down. If there is none, the
        // click handler becomes the press target, so an object that only handles clicks can still
        // be clicked.
        SceneObject* newPressed =
            ExecuteEvents::ExecuteHierarchy(over.TryGet(), eventData, &ExecuteEvents::pointerDownHandler);
        SceneObject* newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.TryGet());
        if (!newPressed) newPressed = newClick;

        const World* w = world();
        const float time = w ? static_cast<float>(w->time().unscaledTime()) : 0.0f;
        // The last release moved the previous target into lastPress. Presses on the same object at
        // 1.0 s and 1.2 s are 0.2 s apart and give a count of 2; a third at 1.6 s comes 0.4 s
        // after the second and starts again at 1.
        if (newPressed == eventData.lastPress() && time - eventData.clickTime < kClickInterval) {
            ++eventData.clickCount;
        } else {
            eventData.clickCount = 1;
        }
        eventData.SetPointerPress(newPressed);
        eventData.rawPointerPress = over.TryGet();
        eventData.pointerClick = newClick;
        eventData.clickTime = time;

        eventData.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over.TryGet());
        if (SceneObject* drag = eventData.pointerDrag.TryGet()) {
            // Sent at press time, before any movement, and after useDragThreshold was set to true,
            // so a handler can switch the threshold off for this press.
            ExecuteEvents::Execute(drag, eventData, &ExecuteEvents::initializePotentialDrag);
        }
    }
    // Not an else branch: a press and release within one frame run both parts in order.
    if (released) {
        Release(eventData, over.TryGet());
        if (isTouch) {
            // The finger leaves with the release.
            HandlePointerExitAndEnter(eventData, nullptr);
        } else if (over.TryGet() != eventData.pointerEnter.TryGet()) {
            // The pointer ended over another object than the one it entered, so everything is
            // exited first and the new object is then entered afresh.
            HandlePointerExitAndEnter(eventData, nullptr);
            HandlePointerExitAndEnter(eventData, over.TryGet());
        }
    }
}

// Sends the closing events in a fixed order: pointer up, click, drop, end drag. The pointer up
// goes to the press target wherever the pointer is now.
void PointerInputModule::Release(PointerEventData& eventData, SceneObject* currentOverGo) {
    const Handle<SceneObject> over(currentOverGo);
    ExecuteEvents::Execute(eventData.pointerPress(), eventData, &ExecuteEvents::pointerUpHandler);

    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.TryGet());
    SceneObject* press = eventData.pointerPress();
    // A click needs the release to resolve to the same click handler that was pressed, and a drag
    // that took the press away cancels it.
    if (press && press == clickHandler && eventData.eligibleForClick) {
        ExecuteEvents::Execute(press, eventData, &ExecuteEvents::pointerClickHandler);
    }
    if (!eventData.pointerDrag.IsNull() && eventData.dragging) {
        ExecuteEvents::ExecuteHierarchy(over.TryGet(), eventData, &ExecuteEvents::dropHandler);
    }

    // The press state is cleared before the end-drag event, while pointerDrag and dragging stay
    // set until after it, so that handler still sees which object was dragged.
    eventData.eligibleForClick = false;
    eventData.SetPointerPress(nullptr);
    eventData.rawPointerPress = nullptr;
    eventData.pointerClick = nullptr;

    if (SceneObject* drag = eventData.pointerDrag.TryGet(); drag && eventData.dragging) {
        ExecuteEvents::Execute(drag, eventData, &ExecuteEvents::endDragHandler);
    }
    eventData.dragging = false;
    eventData.pointerDrag = nullptr;
}

void PointerInputModule::ClearSelection() {
    // Exit handlers run in the loop below and may change the map, so the ids are copied and each
    // record is looked up again.
    std::vector<int> ids;
    for (const auto& entry : pointerData_) ids.push_back(entry.first);
    for (int id : ids) {
        if (PointerEventData* data = GetLastPointerEventData(id)) HandlePointerExitAndEnter(*data, nullptr);
    }
    pointerData_.clear();
    if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr, &GetBaseEventData());
}

// A module that stops being current leaves no hovered objects, pointer records or selection
// behind.
void PointerInputModule::DeactivateModule() { ClearSelection(); }

}  // namespace tessary
