#pragma once
// Visual components in a headless world: an 800 x 600 overlay canvas with a graphic raycaster, an
// event system fed by injected pointer input, a manual clock driving a tween manager, a script environment, and pictures
// of distinct sizes (picture i is (10 + i) x 20 pixels, at 100 pixels per unit).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/events/EventSystem.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPhase.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace tessary::testing {

struct VisualsFixture {
    ScopedLogCapture log;
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TweenManager tweens;  // outlives the world that drives it
    ScopedTweenManager tweenScope{tweens};
    World world{clock};
    World::Scope scope{world};
    LuaEnv env;
    Canvas* canvas = nullptr;
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(64, 64);

    VisualsFixture() {
        RegisterModules();
        AttachTweens(world, tweens);
        app.screen().SetSize(800, 600);
        SceneObject* es = world.CreateObject("EventSystem");
        es->AddComponent<EventSystem>();
        es->AddComponent<StandaloneInputModule>();
        canvas = world.CreateObjectWith<RectTransform>("Canvas")->AddComponent<Canvas>();
        canvas->sceneObject()->AddComponent<GraphicRaycaster>();
        Frame();
    }

    std::vector<std::shared_ptr<Sprite>> Pictures(int n) {
        std::vector<std::shared_ptr<Sprite>> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(Sprite::Create(texture, {0, 0, 10.0f + i, 20}));
            out.back()->SetName("P" + std::to_string(i));
        }
        return out;
    }
    static std::string Shown(const Image* image) {
        return image && image->sprite() ? image->sprite()->name() : "";
    }
    void Run(const std::string& code) {
        const LuaResult r = env.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
    }
    void Frame(double dt = 0.05, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            world.RunFrame(dt);
        }
    }
    RectTransform* Rect(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        RectTransform* rt = RectTransform::Of(
            world.CreateObjectWith<RectTransform>(name, parent ? parent : canvas->transform())->transform());
        rt->SetSizeDelta(size);
        rt->SetPosition({centre.x, centre.y, 0});
        return rt;
    }
    Image* ImageAt(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        return Rect(name, centre, size, parent)->sceneObject()->AddComponent<Image>();
    }
    void Click(float x, float y) {
        world.inputInjector().MouseMove({x, y, 0});
        world.inputInjector().MouseButtonDown(0);
        Frame();
        world.inputInjector().MouseButtonUp(0);
        Frame();
    }
};

}  // namespace tessary::testing
