#pragma once
// The headless screen of the scrolling benchmarks: a 1080 x 1920 screen, a manual clock, every
// module registered and an overlay canvas; Fling runs frames of 1/60 s with a scroll view's
// velocity held at `speed` units per second along y (a steady fling).
#include <memory>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace tessary::bench {

constexpr double kFlingDt = 1.0 / 60.0;

struct FlingScene {
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    Transform* canvas = nullptr;
    float speed = 3000.0f;

    FlingScene() {
        World::Scope scope(world);
        RegisterModules();
        app.screen().SetSize(1080, 1920);
        SceneObject* canvasObject = world.CreateObjectWith<RectTransform>("Canvas");
        canvasObject->AddComponent<Canvas>();
        canvas = canvasObject->transform();
    }

    // n frames; scrollOf() gives the scroll view to keep moving (none: the frame runs as it is).
    template <class ScrollOf>
    void Fling(int n, ScrollOf scrollOf) {
        World::Scope scope(world);
        for (int i = 0; i < n; ++i) {
            if (ScrollRect* scroll = scrollOf()) scroll->SetVelocity({0, speed});
            clock->Advance(kFlingDt);
            world.RunFrame(kFlingDt);
        }
    }
};

}  // namespace tessary::bench
