/*
 * Answers input queries by forwarding each one to the current InputState, or to an idle one when
 * none is current. Key names are first parsed into a KeyCode and then take the same path as the
 * KeyCode overloads.
 */
#include "platform/input/Input.h"

#include "platform/log/Log.h"

namespace tessary {
namespace {

const InputState& Read() {
    if (const InputState* state = InputState::Current()) return *state;
    // Static because a reference to it is returned and must stay valid after the call.
    static const InputState idle;
    return idle;
}

// An unknown name logs an error on every query, so polling one each frame logs each frame.
bool Named(std::string_view name, KeyCode& key) {
    if (ParseKeyName(name, key)) return true;
    Log::Error(Format("Input Key named: {0} is unknown", name));
    return false;
}

}  // namespace

bool Input::GetKey(KeyCode key) { return Read().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return Read().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return Read().GetKeyUp(key); }

bool Input::GetKey(std::string_view name) {
    KeyCode key;
    // key has no value until Named succeeds; the short-circuit keeps it from being read after a
    // failure, and the result is then false.
    return Named(name, key) && GetKey(key);
}

bool Input::GetKeyDown(std::string_view name) {
    KeyCode key;
    return Named(name, key) && GetKeyDown(key);
}

bool Input::GetKeyUp(std::string_view name) {
    KeyCode key;
    return Named(name, key) && GetKeyUp(key);
}

bool Input::GetMouseButton(int button) { return Read().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return Read().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return Read().GetMouseButtonUp(button); }
Vector3 Input::mousePosition() { return Read().mousePosition(); }
Vector2 Input::mouseScrollDelta() { return Read().mouseScrollDelta(); }
int Input::touchCount() { return Read().touchCount(); }
Touch Input::GetTouch(int index) { return Read().GetTouch(index); }
bool Input::anyKey() { return Read().anyKey(); }
bool Input::anyKeyDown() { return Read().anyKeyDown(); }

}  // namespace tessary
