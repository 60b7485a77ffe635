#pragma once
// Engine-style static access to the input of the current world (World::Current() installs its
// InputState). With no current state nothing is pressed and there are no touches.
#include <string_view>

#include "platform/input/InputState.h"

namespace tessary {

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name (KeyCode.h); an unknown name logs "Input Key named: <name> is unknown" and gives false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static int touchCount();
    static Touch GetTouch(int index);
    static bool anyKey();
    static bool anyKeyDown();
};

}  // namespace tessary
