#pragma once
// Small widgets in a headless world: an 800 x 600 overlay canvas with a graphic raycaster, an event
// system fed by injected pointer input, a manual clock and the process's script environment (a
// SoundManager table records the sounds the chunks play).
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
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "script/ScriptHost.h"

namespace tessary::testing {

struct WidgetsFixture {
    ScopedLogCapture log;
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    std::shared_ptr<LuaEnv> env = std::make_shared<LuaEnv>();
    Canvas* canvas = nullptr;

    WidgetsFixture() {
        RegisterModules();
        app.screen().SetSize(800, 600);
        ScriptHost::env = env;
        SceneObject* es = world.CreateObject("EventSystem");
        es->AddComponent<EventSystem>();
        es->AddComponent<StandaloneInputModule>();
        canvas = world.CreateObjectWith<RectTransform>("Canvas")->AddComponent<Canvas>();
        canvas->sceneObject()->AddComponent<GraphicRaycaster>();
        Run("played = {}; SoundManager = { PlaySound = function(self, id) played[#played + 1] = id end }");
        Frame();
    }
    ~WidgetsFixture() { ScriptHost::env.reset(); }

    void Run(const std::string& code) {
        const LuaResult r = env->DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
    }
    template <class T>
    T Eval(const std::string& expression) {
        const LuaResult r = env->DoString("return " + expression);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok && !r.values.empty() ? r.values[0].To<T>().value_or(T{}) : T{};
    }
    void Frame(double dt = 0.05, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            world.RunFrame(dt);
        }
    }
    // A rectangle centred on a screen point (the canvas maps screen pixels 1:1).
    RectTransform* Rect(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        RectTransform* rt =
            RectTransform::Of(world.CreateObjectWith<RectTransform>(name, parent ? parent : canvas->transform())
                                  ->transform());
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
    SceneObject* Node(const std::string& name, Transform* parent = nullptr, bool active = true) {
        SceneObject* o = world.CreateObject(name, parent);
        o->SetActive(active);
        return o;
    }

    // Pointer input, one frame each.
    void MoveTo(float x, float y, double dt = 0.05) {
        world.inputInjector().MouseMove({x, y, 0});
        Frame(dt);
    }
    void Down(double dt = 0.05) {
        world.inputInjector().MouseButtonDown(0);
        Frame(dt);
    }
    void Up(double dt = 0.05) {
        world.inputInjector().MouseButtonUp(0);
        Frame(dt);
    }
    void Click(float x, float y) {
        MoveTo(x, y);
        Down();
        Up();
    }
};

}  // namespace tessary::testing
