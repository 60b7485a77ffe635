#pragma once
// A headless screen for UI widgets and effects: an 800 x 600 overlay canvas, a manual clock driven
// frame by frame, every module registered and a Lua environment for the scripts' side.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "platform/tween/TweenPhase.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace tessary::testing {

struct UiScreenFixture {
    ScopedLogCapture log;
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    LuaEnv env;
    Transform* canvas = nullptr;
    double now = 0.0;

    UiScreenFixture() {
        RegisterModules();
        AttachTweens(world);
        app.screen().SetSize(800, 600);
        SceneObject* canvasObject = world.CreateObjectWith<RectTransform>("Canvas");
        canvasObject->AddComponent<Canvas>();
        canvas = canvasObject->transform();
    }
    ~UiScreenFixture() { Tweens::KillAll(); }

    RectTransform* NewRect(const std::string& name, Transform* parent, Vector2 size, Vector2 pos = {0, 0}) {
        RectTransform* rt = RectTransform::Of(world.CreateObjectWith<RectTransform>(name, parent)->transform());
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    void Run(const std::string& code) {
        const LuaResult r = env.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
    }
    void Frame(double dt = 0.01) {
        clock->Advance(dt);
        now += dt;
        world.RunFrame(dt);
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
