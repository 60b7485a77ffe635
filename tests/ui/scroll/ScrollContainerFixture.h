#pragma once
// A scroll container in a headless world: an 800 x 600 canvas, a 300 x 300 container object whose
// first child is the content, two cell templates ("Tall" 300 x 100, "Short" 300 x 50) and a Lua
// environment recording the callbacks in `shown`, `hidden` and `moved`.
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
#include "platform/ui/ScrollRect.h"
#include "ui/scroll/GridScrollContainers.h"

namespace tessary::testing {

struct ScrollContainerFixture {
    ScopedLogCapture log;
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    LuaEnv env;
    Transform* canvas = nullptr;
    SceneObject* tall = nullptr;
    SceneObject* shortCell = nullptr;

    ScrollContainerFixture() {
        RegisterModules();
        AttachTweens(world);
        app.screen().SetSize(800, 600);
        SceneObject* canvasObject = world.CreateObjectWith<RectTransform>("Canvas");
        canvasObject->AddComponent<Canvas>();
        canvas = canvasObject->transform();
        tall = NewRect("Tall", canvas, {300, 100})->sceneObject();
        shortCell = NewRect("Short", canvas, {300, 50})->sceneObject();
        Run(R"(
            shown, hidden, moved = {}, {}, {}
            function onshow(i, go) shown[#shown + 1] = i end
            function onhide(i, go) hidden[#hidden + 1] = i end
            function onmoveto(i, go) moved[#moved + 1] = i end
        )");
    }

    ~ScrollContainerFixture() { Tweens::KillAll(); }

    RectTransform* NewRect(const std::string& name, Transform* parent, Vector2 size) {
        RectTransform* rt = RectTransform::Of(world.CreateObjectWith<RectTransform>(name, parent)->transform());
        rt->SetSizeDelta(size);
        return rt;
    }

    // A container of type T, configured by `setup` before it wakes, after its first frame.
    template <class T, class Setup>
    T* Make(Setup setup, Vector2 size = {300, 300}) {
        RectTransform* root = NewRect("Container", canvas, size);
        NewRect("Content", root, size);
        root->sceneObject()->SetActive(false);
        T* c = root->sceneObject()->AddComponent<T>();
        c->SourcePrefabList = {tall->GetHandle(), shortCell->GetHandle()};
        setup(*c);
        root->sceneObject()->SetActive(true);
        EXPECT_TRUE(env.SetGlobal("c", static_cast<BaseScrollContainer*>(c)));
        Run("c:bindContainerCallBack(onshow, onhide, nil, onmoveto)");
        Frame();
        return c;
    }
    template <class T>
    T* Make() {
        return Make<T>([](T&) {});
    }

    void Run(const std::string& code) {
        const LuaResult r = env.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
    }
    int Int(const std::string& expr) {
        const LuaResult r = env.DoString("return " + expr);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? r.values.at(0).To<int>().value_or(-999) : -999;
    }
    std::string Str(const std::string& expr) {
        const LuaResult r = env.DoString("return " + expr);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? r.values.at(0).AsString() : std::string();
    }
    void Frame(double dt = 0.05, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            world.RunFrame(dt);
        }
    }
};

}  // namespace tessary::testing
