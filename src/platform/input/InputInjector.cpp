/*
 * Queues input events tagged with a frame number and replays the due ones into an InputState. The
 * named methods build events and hand them to Push, which settles the frame; ApplyDue then walks
 * the queue and turns due events into InputState calls. Push, KeyPress and ApplyDue share
 * lastApplied_, so the frame that 0 stands for depends on the latest ApplyDue call. Nothing
 * reaches the state until ApplyDue runs.
 */
#include "platform/input/InputInjector.h"

namespace tessary {
namespace {

InputEvent Make(InputEvent::Kind kind, long long frame) {
    InputEvent event;
    event.kind = kind;
    event.frame = frame;
    return event;
}

// A button outside 0..6 becomes None, which InputState ignores: the event is still queued but
// changes nothing. Button 2 gives 323 + 2 = 325, which is Mouse2.
KeyCode MouseKey(int button) {
    return button >= 0 && button < InputState::kMouseButtons
               ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button)
               : KeyCode::None;
}

}  // namespace

void InputInjector::KeyDown(KeyCode key, long long frame) {
    InputEvent event = Make(InputEvent::Kind::KeyDown, frame);
    event.key = key;
    Push(event);
}

void InputInjector::KeyUp(KeyCode key, long long frame) {
    InputEvent event = Make(InputEvent::Kind::KeyUp, frame);
    event.key = key;
    Push(event);
}

// Settles the down frame here instead of leaving it to Push, because the release must be one
// higher: with lastApplied_ at 4 and frame 0, down goes to 5 and up to 6. Adding 1 to the raw 0
// would date the release to frame 1, already past, and both would be applied together.
void InputInjector::KeyPress(KeyCode key, long long frame) {
    const long long downFrame = frame > 0 ? frame : lastApplied_ + 1;
    KeyDown(key, downFrame);
    KeyUp(key, downFrame + 1);
}

void InputInjector::MouseButtonDown(int button, long long frame) { KeyDown(MouseKey(button), frame); }
void InputInjector::MouseButtonUp(int button, long long frame) { KeyUp(MouseKey(button), frame); }

void InputInjector::MouseMove(const Vector3& position, long long frame) {
    InputEvent event = Make(InputEvent::Kind::PointerMove, frame);
    event.position = position;
    Push(event);
}

void InputInjector::Scroll(const Vector2& delta, long long frame) {
    InputEvent event = Make(InputEvent::Kind::Scroll, frame);
    event.delta = delta;
    Push(event);
}

void InputInjector::TouchBegin(int fingerId, const Vector2& position, long long frame) {
    InputEvent event = Make(InputEvent::Kind::TouchBegin, frame);
    event.fingerId = fingerId;
    event.position = position;
    Push(event);
}

void InputInjector::TouchMove(int fingerId, const Vector2& position, long long frame) {
    InputEvent event = Make(InputEvent::Kind::TouchMove, frame);
    event.fingerId = fingerId;
    event.position = position;
    Push(event);
}

void InputInjector::TouchEnd(int fingerId, long long frame) {
    InputEvent event = Make(InputEvent::Kind::TouchEnd, frame);
    event.fingerId = fingerId;
    Push(event);
}

void InputInjector::TouchCancel(int fingerId, long long frame) {
    InputEvent event = Make(InputEvent::Kind::TouchCancel, frame);
    event.fingerId = fingerId;
    Push(event);
}

void InputInjector::Push(InputEvent event) {
    // Resolved once, at queue time: after ApplyDue for frame 7, an event with frame 0 or below
    // becomes due at 8.
    if (event.frame <= 0) event.frame = lastApplied_ + 1;
    queue_.push_back(event);
}

void InputInjector::ApplyDue(InputState& state, long long frame) {
    // Set before the empty check so that idle frames count too. With a stale value, KeyPress could
    // place both its events in the past and they would land in one frame.
    lastApplied_ = frame;
    // Runs every frame: nothing is allocated, the due events are applied in order and then removed.
    if (queue_.empty()) return;
    for (const InputEvent& event : queue_) {
        // Skips rather than stops, because the queue is in arrival order, not frame order: a due
        // event may sit behind a later one.
        if (event.frame > frame) continue;
        const Vector2 point{event.position.x, event.position.y};
        switch (event.kind) {
            case InputEvent::Kind::KeyDown:
                state.PressKey(event.key);
                break;
            case InputEvent::Kind::KeyUp:
                state.ReleaseKey(event.key);
                break;
            case InputEvent::Kind::PointerMove:
                state.SetMousePosition(event.position);
                break;
            case InputEvent::Kind::Scroll:
                state.AddScroll(event.delta);
                break;
            case InputEvent::Kind::TouchBegin:
                state.BeginTouch(event.fingerId, point);
                break;
            case InputEvent::Kind::TouchMove:
                state.MoveTouch(event.fingerId, point);
                break;
            case InputEvent::Kind::TouchEnd:
                state.EndTouch(event.fingerId);
                break;
            case InputEvent::Kind::TouchCancel:
                state.CancelTouch(event.fingerId);
                break;
        }
    }
    // The condition is the exact opposite of the skip test above, so the applied events go and the
    // waiting ones keep their order.
    std::erase_if(queue_, [frame](const InputEvent& event) { return event.frame <= frame; });
}

}  // namespace tessary
