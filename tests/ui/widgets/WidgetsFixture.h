#pragma once
// Small widgets in a headless world: an 800 x 600 overlay canvas with a graphic raycaster, an event
// system fed by injected pointer input, a manual clock and the process's script environment (a
// SoundManager table records the sounds the chunks play).
#include <string>

#include "ui/UiScreenFixture.h"

namespace tessary::testing {

struct WidgetsFixture : PointerScreen {
    ScopedScriptHost host{env};

    WidgetsFixture() : PointerScreen(0.05) {
        Run("played = {}; SoundManager = { PlaySound = function(self, id) played[#played + 1] = id end }");
        Frame();
    }

    SceneObject* Node(const std::string& name, Transform* parent = nullptr, bool active = true) {
        SceneObject* o = world.CreateObject(name, parent);
        o->SetActive(active);
        return o;
    }
    void Click(float x, float y) {
        MoveTo(x, y);
        Down();
        Up();
    }
};

}  // namespace tessary::testing
