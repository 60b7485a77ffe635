#pragma once
// Headless screens for the tests of widgets, effects, lists and the world map.
//
// HeadlessScreen: the log captured, an application with an 800 x 600 screen (unless told another), a manual clock and the
// current world, every module registered, a Lua environment and frames of a fixed step.
// PointerScreen: the same with an overlay canvas hit by injected pointer input.
// UiScreenFixture: a plain overlay canvas, frames of 0.01 s and tweens on the world's frame.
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

struct HeadlessScreen {
    ScopedLogCapture log;
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    std::shared_ptr<LuaEnv> env = std::make_shared<LuaEnv>();
    double frameStep;  // seconds of Frame()
    double now = 0.0;  // seconds run so far

    explicit HeadlessScreen(double step, int screenWidth = 800, int screenHeight = 600) : frameStep(step) {
        RegisterModules();
        app.screen().SetSize(screenWidth, screenHeight);
    }

    // Frames of dt seconds; the clock moves with each.
    void Frame() { Frame(frameStep); }
    void Frame(double dt, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            now += dt;
            world.RunFrame(dt);
        }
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

    RectTransform* NewRect(const std::string& name, Transform* parent, Vector2 size) {
        RectTransform* rt = RectTransform::Of(world.CreateObjectWith<RectTransform>(name, parent)->transform());
        rt->SetSizeDelta(size);
        return rt;
    }
    // An event system fed by the injected pointer input and an overlay canvas with a graphic raycaster.
    Canvas* AddPointerCanvas() {
        SceneObject* es = world.CreateObject("EventSystem");
        es->AddComponent<EventSystem>();
        es->AddComponent<StandaloneInputModule>();
        Canvas* canvas = world.CreateObjectWith<RectTransform>("Canvas")->AddComponent<Canvas>();
        canvas->sceneObject()->AddComponent<GraphicRaycaster>();
        return canvas;
    }

    // Pointer input, one frame each.
    void MoveTo(float x, float y) { MoveTo(x, y, frameStep); }
    void MoveTo(float x, float y, double dt) {
        world.inputInjector().MouseMove({x, y, 0});
        Frame(dt);
    }
    void Down(double dt) {
        world.inputInjector().MouseButtonDown(0);
        Frame(dt);
    }
    void Down() { Down(frameStep); }
    void Up(double dt) {
        world.inputInjector().MouseButtonUp(0);
        Frame(dt);
    }
    void Up() { Up(frameStep); }
};

// Makes the environment the process's script environment (ScriptHost) while it lives.
struct ScopedScriptHost {
    explicit ScopedScriptHost(std::shared_ptr<LuaEnv> env) { ScriptHost::env = std::move(env); }
    ~ScopedScriptHost() { ScriptHost::env.reset(); }
    ScopedScriptHost(const ScopedScriptHost&) = delete;
    ScopedScriptHost& operator=(const ScopedScriptHost&) = delete;
};

struct PointerScreen : HeadlessScreen {
    Canvas* canvas = nullptr;
    GraphicRaycaster* raycaster = nullptr;

    explicit PointerScreen(double step) : HeadlessScreen(step) {
        canvas = AddPointerCanvas();
        raycaster = canvas->sceneObject()->GetComponent<GraphicRaycaster>();
    }

    // A rectangle centred on a screen point (the overlay canvas maps screen pixels 1:1).
    RectTransform* Rect(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        RectTransform* rt = NewRect(name, parent ? parent : canvas->transform(), size);
        rt->SetPosition({centre.x, centre.y, 0});
        return rt;
    }
    // The same with an image, so the pointer hits it.
    RectTransform* Box(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        RectTransform* rt = Rect(name, centre, size, parent);
        rt->sceneObject()->AddComponent<Image>();
        return rt;
    }
};

struct UiScreenFixture : HeadlessScreen {
    Transform* canvas = nullptr;

    UiScreenFixture() : HeadlessScreen(0.01) {
        AttachTweens(world);
        SceneObject* canvasObject = world.CreateObjectWith<RectTransform>("Canvas");
        canvasObject->AddComponent<Canvas>();
        canvas = canvasObject->transform();
    }
    ~UiScreenFixture() { Tweens::KillAll(); }

    RectTransform* NewRect(const std::string& name, Transform* parent, Vector2 size, Vector2 pos = {0, 0}) {
        RectTransform* rt = HeadlessScreen::NewRect(name, parent, size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    template <class Pred>
    bool FramesUntil(Pred done, double limitSeconds, double dt = 0.01) {
        for (double t = 0; t < limitSeconds; t += dt) {
            if (done()) return true;
            Frame(dt);
        }
        return done();
    }
};

}  // namespace tessary::testing
