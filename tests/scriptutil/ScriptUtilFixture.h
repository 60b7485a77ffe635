#pragma once
// A headless scene for the script toolbox: every module registered, an 800 x 600 overlay canvas
// with a graphic raycaster, an event system fed by injected pointer input, tweens on the world's
// frame, a manual clock and the process's script environment (ScriptHost) for the Lua side.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/events/EventSystem.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "platform/tween/TweenPhase.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "script/ScriptHost.h"

namespace tessary::testing {

struct ScriptUtilFixture : ::testing::Test {
    ScopedLogCapture log;
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    std::shared_ptr<LuaEnv> env = std::make_shared<LuaEnv>();
    Canvas* canvas = nullptr;
    GraphicRaycaster* raycaster = nullptr;

    ScriptUtilFixture() {
        RegisterModules();
        AttachTweens(world);
        app.screen().SetSize(800, 600);
        ScriptHost::env = env;
        SceneObject* es = world.CreateObject("EventSystem");
        es->AddComponent<EventSystem>();
        es->AddComponent<StandaloneInputModule>();
        canvas = world.CreateObjectWith<RectTransform>("Canvas")->AddComponent<Canvas>();
        raycaster = canvas->sceneObject()->AddComponent<GraphicRaycaster>();
        EXPECT_TRUE(env->SetGlobal("canvas", canvas->sceneObject()));
        EXPECT_TRUE(env->SetGlobal("raycaster", raycaster));
        // Past the buttons' 0.1 s guard against double clicks (real time since start-up).
        Frame(0.5);
    }
    ~ScriptUtilFixture() override {
        Tweens::KillAll();
        ScriptHost::env.reset();
    }

    LuaResult Run(const std::string& code) {
        LuaResult r = env->DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    template <class T>
    T Eval(const std::string& expression) {
        const LuaResult r = env->DoString("return " + expression);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok && !r.values.empty() ? r.values[0].To<T>().value_or(T{}) : T{};
    }
    void Frame(double dt = 0.02, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            world.RunFrame(dt);
        }
    }
    // A rectangle centred on a screen point (the overlay canvas maps screen pixels 1:1).
    RectTransform* Rect(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        RectTransform* rt = RectTransform::Of(
            world.CreateObjectWith<RectTransform>(name, parent ? parent : canvas->transform())->transform());
        rt->SetSizeDelta(size);
        rt->SetPosition({centre.x, centre.y, 0});
        return rt;
    }
    // The same with an image, so the pointer hits it.
    RectTransform* Box(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        RectTransform* rt = Rect(name, centre, size, parent);
        rt->sceneObject()->AddComponent<Image>();
        return rt;
    }
    template <class T>
    void Global(const std::string& name, T* object) {
        EXPECT_TRUE(env->SetGlobal(name, object));
    }
    void PointerAt(float x, float y) {
        world.inputInjector().MouseMove({x, y, 0});
        Frame();
    }
};

}  // namespace tessary::testing
