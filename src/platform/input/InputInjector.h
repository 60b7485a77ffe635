#pragma once
// InputInjector: the queue through which tests and the headless client feed input.
//
// Each event is due at a frame number (the frameCount the world will have during that frame); 0
// means "the frame after the last one that applied input" (for a fresh world: frame 1), fixed when
// the event is queued. An event whose frame has already passed is applied in the next frame. At the start of
// every frame the world calls InputState::BeginFrame and then ApplyDue, which applies every due event in the
// order it was queued and keeps later ones waiting.
#include <deque>

#include "platform/input/InputState.h"

namespace tessary {

struct InputEvent {
    enum class Kind { KeyDown, KeyUp, PointerMove, Scroll, TouchBegin, TouchMove, TouchEnd, TouchCancel };
    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;
    Vector3 position;  // pointer position, or touch position (x, y)
    Vector2 delta;     // scroll delta
    int fingerId = 0;
    long long frame = 0;
};

class InputInjector {
public:
    void Push(InputEvent event);

    void KeyDown(KeyCode key, long long frame = 0);
    void KeyUp(KeyCode key, long long frame = 0);
    // Down in `frame`, up in the frame after.
    void KeyPress(KeyCode key, long long frame);
    void MouseButtonDown(int button, long long frame = 0);
    void MouseButtonUp(int button, long long frame = 0);
    void MouseMove(const Vector3& position, long long frame = 0);
    void Scroll(const Vector2& delta, long long frame = 0);
    void TouchBegin(int fingerId, const Vector2& position, long long frame = 0);
    void TouchMove(int fingerId, const Vector2& position, long long frame = 0);
    void TouchEnd(int fingerId, long long frame = 0);
    void TouchCancel(int fingerId, long long frame = 0);

    void ApplyDue(InputState& state, long long frame);
    std::size_t pending() const { return queue_.size(); }
    void Clear() { queue_.clear(); }

private:
    std::deque<InputEvent> queue_;
    long long lastApplied_ = 0;
};

}  // namespace tessary
