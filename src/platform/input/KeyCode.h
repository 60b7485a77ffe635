#pragma once
// Keyboard and mouse key codes (the numbering engines use: printable keys are their lower-case
// ASCII code) and their names for Input::GetKey("name").
//
// Names: letters "a".."z", digits "0".."9", "space", "return", "enter" (keypad), "escape", "tab",
// "backspace", "delete", "insert", "home", "end", "page up", "page down", "up", "down", "left",
// "right", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
// "f1".."f12", "mouse 0".."mouse 6", and the punctuation characters themselves ("-", "=", "[", "]",
// ";", "'", ",", ".", "/", "\\", "`"). Lookup is case-sensitive, as in engines.
#include <string_view>

namespace tessary {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Quote = 39,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Semicolon = 59,
    Equals = 61,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    BackQuote = 96,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    KeypadEnter = 271,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Mouse0 = 323,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
    Mouse5,
    Mouse6,
};

// The key's name, or "" for codes without one.
std::string_view KeyName(KeyCode key);
// False (and `out` untouched) for an unknown name.
bool ParseKeyName(std::string_view name, KeyCode& out);

// Mouse buttons 0..6 map to Mouse0..Mouse6; -1 for other keys.
inline int MouseButtonOf(KeyCode key) {
    const int code = static_cast<int>(key);
    return code >= static_cast<int>(KeyCode::Mouse0) && code <= static_cast<int>(KeyCode::Mouse6)
               ? code - static_cast<int>(KeyCode::Mouse0)
               : -1;
}

}  // namespace tessary
