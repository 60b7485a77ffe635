#pragma once
// The --events file of tessary-client: a JSON list of application events injected by frame number,
// so tests and tools can drive a headless run from outside.
//
//   [ {"frame": 30, "type": "pause"},       {"frame": 31, "type": "resume"},
//     {"frame": 40, "type": "blur"},        {"frame": 41, "type": "focus"},
//     {"frame": 50, "type": "pointerDown", "x": 100, "y": 200, "button": 0},
//     {"frame": 51, "type": "pointerMove", "x": 120, "y": 200},
//     {"frame": 52, "type": "pointerUp",   "x": 120, "y": 200},
//     {"frame": 60, "type": "key", "key": "space", "action": "press"},     action: press|down|up
//     {"frame": 70, "type": "confirm"},     the update window's oldest visible message box: confirm
//     {"frame": 90, "type": "quit", "code": 0},
//     {"frame": 1, "type": "seed", "value": 42} ]   the random generators restart from 42
//
// "frame" is the number the frame will have (the first frame is 1). Application events (pause,
// resume, focus, blur, confirm, quit, seed) are delivered between frames, just before that frame runs;
// input events are applied at the start of that frame. Unknown types, keys or members are errors
// naming the entry, so a typo never silently does nothing.
#include <string>
#include <vector>

#include "platform/input/KeyCode.h"

namespace tessary::client {

struct ClientEvent {
    enum class Type {
        Pause,
        Resume,
        Focus,
        Blur,
        PointerDown,
        PointerUp,
        PointerMove,
        Key,
        Confirm,
        Quit,
        Seed
    };
    enum class KeyAction { Press, Down, Up };

    long long frame = 1;
    Type type = Type::Pause;
    float x = 0.0f;
    float y = 0.0f;
    int button = 0;
    KeyCode key = KeyCode::None;
    KeyAction action = KeyAction::Press;
    int code = 0;
    long long seed = 0;  // Seed: the value the random generators restart from
};

// False with `error` ("<file>: entry <i>: <what>") when the text is not a valid event list.
bool ParseClientEvents(const std::string& text, const std::string& fileName, std::vector<ClientEvent>& out,
                       std::string& error);
bool LoadClientEvents(const std::string& path, std::vector<ClientEvent>& out, std::string& error);

}  // namespace tessary::client
