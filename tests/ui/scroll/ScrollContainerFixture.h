#pragma once
// A scroll container in a headless world: an 800 x 600 canvas, a 300 x 300 container object whose
// first child is the content, two cell templates ("Tall" 300 x 100, "Short" 300 x 50) and a Lua
// environment recording the callbacks in `shown`, `hidden` and `moved`.
#include <string>

#include "platform/tween/TweenPhase.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/ScrollRect.h"
#include "ui/UiScreenFixture.h"
#include "ui/scroll/GridScrollContainers.h"

namespace tessary::testing {

struct ScrollContainerFixture : HeadlessScreen {
    Transform* canvas = nullptr;
    SceneObject* tall = nullptr;
    SceneObject* shortCell = nullptr;

    ScrollContainerFixture() : HeadlessScreen(0.05) {
        AttachTweens(world);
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
        EXPECT_TRUE(env->SetGlobal("c", static_cast<BaseScrollContainer*>(c)));
        Run("c:bindContainerCallBack(onshow, onhide, nil, onmoveto)");
        Frame();
        return c;
    }
    template <class T>
    T* Make() {
        return Make<T>([](T&) {});
    }

    int Int(const std::string& expr) {
        const LuaResult r = env->DoString("return " + expr);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? r.values.at(0).To<int>().value_or(-999) : -999;
    }
    std::string Str(const std::string& expr) {
        const LuaResult r = env->DoString("return " + expr);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? r.values.at(0).AsString() : std::string();
    }
};

}  // namespace tessary::testing
