#pragma once
// A headless scene for the script toolbox: every module registered, an 800 x 600 overlay canvas
// with a graphic raycaster, an event system fed by injected pointer input, tweens on the world's
// frame, a manual clock and the process's script environment (ScriptHost) for the Lua side.
#include <gtest/gtest.h>

#include <string>

#include "platform/tween/TweenPhase.h"
#include "platform/tween/Tweens.h"
#include "ui/UiScreenFixture.h"

namespace tessary::testing {

struct ScriptUtilFixture : ::testing::Test, PointerScreen {
    using PointerScreen::Run;  // not the test's own Run
    ScopedScriptHost host{env};

    ScriptUtilFixture() : PointerScreen(0.02) {
        AttachTweens(world);
        EXPECT_TRUE(env->SetGlobal("canvas", canvas->sceneObject()));
        EXPECT_TRUE(env->SetGlobal("raycaster", raycaster));
        // Past the buttons' 0.1 s guard against double clicks (real time since start-up).
        Frame(0.5);
    }
    ~ScriptUtilFixture() override { Tweens::KillAll(); }

    template <class T>
    void Global(const std::string& name, T* object) {
        EXPECT_TRUE(env->SetGlobal(name, object));
    }
};

}  // namespace tessary::testing
