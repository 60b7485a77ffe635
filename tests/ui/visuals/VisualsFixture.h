#pragma once
// Visual components in a headless world: an 800 x 600 overlay canvas with a graphic raycaster, an
// event system fed by injected pointer input, a manual clock driving a tween manager, a script environment, and pictures
// of distinct sizes (picture i is (10 + i) x 20 pixels, at 100 pixels per unit).
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPhase.h"
#include "ui/UiScreenFixture.h"

namespace tessary::testing {

// A tween manager of the fixture's own, a base so that it outlives the world that drives it.
struct OwnTweenManager {
    TweenManager tweens;
    ScopedTweenManager tweenScope{tweens};
};

struct VisualsFixture : OwnTweenManager, PointerScreen {
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(64, 64);

    VisualsFixture() : PointerScreen(0.05) {
        AttachTweens(world, tweens);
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
