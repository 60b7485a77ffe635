#pragma once
// InputState: what the player is doing this frame - keys, mouse buttons and pointer, scroll, touches.
//
// The state changes only at the start of a frame: InputState::BeginFrame ends the previous frame
// (down/up flags cleared, scroll delta zeroed, ended/cancelled touches removed, Began/Moved touches
// become Stationary), then the due injected events are applied (InputInjector). So GetKeyDown /
// GetKeyUp / GetMouseButtonDown / a Began touch last exactly one frame. A press and a release in the
// same frame report both Down and Up that frame, and the key is not held afterwards.
//
// Mouse buttons 0..6 are the keys Mouse0..Mouse6: GetKey(KeyCode::Mouse0) == GetMouseButton(0).
// Touches are not turned into mouse events.
#include <bitset>
#include <string_view>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace tessary {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

class InputState {
public:
    static constexpr int kMouseButtons = 7;

    void BeginFrame();

    // ---- changes (applied by the injector at the start of a frame)
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void PressMouseButton(int button) { PressKey(MouseKey(button)); }
    void ReleaseMouseButton(int button) { ReleaseKey(MouseKey(button)); }
    void SetMousePosition(const Vector3& position) { mousePosition_ = position; }
    void AddScroll(const Vector2& delta) { scrollDelta_ += delta; }
    // A finger id already down is moved instead.
    void BeginTouch(int fingerId, const Vector2& position);
    // Unknown finger ids are ignored.
    void MoveTouch(int fingerId, const Vector2& position);
    void EndTouch(int fingerId);
    void CancelTouch(int fingerId);

    // ---- queries
    bool GetKey(KeyCode key) const { return Test(held_, key); }
    bool GetKeyDown(KeyCode key) const { return Test(down_, key); }
    bool GetKeyUp(KeyCode key) const { return Test(up_, key); }
    bool GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }
    const Vector3& mousePosition() const { return mousePosition_; }
    const Vector2& mouseScrollDelta() const { return scrollDelta_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Index 0..touchCount-1; out of range logs an error and returns a default touch.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }
    // Any key or mouse button held / pressed this frame.
    bool anyKey() const { return held_.any(); }
    bool anyKeyDown() const { return down_.any(); }

    // The state read by the static Input accessors (set by the current world); may be null.
    static InputState* Current();
    static void SetCurrent(InputState* state);

private:
    static constexpr std::size_t kKeySlots = 512;
    static KeyCode MouseKey(int button) {
        return button >= 0 && button < kMouseButtons
                   ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button)
                   : KeyCode::None;
    }
    static bool Test(const std::bitset<kKeySlots>& bits, KeyCode key) {
        const int code = static_cast<int>(key);
        return code > 0 && code < static_cast<int>(kKeySlots) && bits.test(static_cast<std::size_t>(code));
    }
    Touch* FindTouch(int fingerId);

    std::bitset<kKeySlots> held_;
    std::bitset<kKeySlots> down_;
    std::bitset<kKeySlots> up_;
    Vector3 mousePosition_;
    Vector2 scrollDelta_;
    std::vector<Touch> touches_;
};

}  // namespace tessary
