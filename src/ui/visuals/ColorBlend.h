#pragma once
// Colour blends after a delay (game time). When enabled the colour is set to baseColor; after
// `delaytime` seconds it blends linearly to targetColor at `usetime` per second (1 / usetime
// seconds) and stops once it equals the target. AlphaUITrans blends its node's image, AlphaTrans its
// node's sprite renderer. A rate of zero or less keeps the base colour.
#include "platform/math/Color.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Image.h"

namespace tessary {

struct ColorBlendState {
    Color targetColor = Color::white();
    Color baseColor = Color::white();
    float usetime = 1.0f;
    float delaytime = 0.0f;
    float waitdelaytime = 0.0f;
    float totaltime = 0.0f;
    bool startanimation = false;

    void Restart() {
        startanimation = true;
        waitdelaytime = 0.0f;
        totaltime = 0.0f;
    }
    // One frame: the new colour, or false when nothing changes.
    bool Step(const Color& current, float deltaTime, Color& next);
};

class AlphaUITrans : public Behaviour {
    TESSARY_COMPONENT(AlphaUITrans, Behaviour)

public:
    static void Reflect(ClassBuilder<AlphaUITrans>& c);
    void SetDelayTime(float delaytime, float useTime) {
        state.delaytime = delaytime;
        state.usetime = useTime;
    }

    ColorBlendState state;
    Handle<Image> sp;

protected:
    void OnEnable() override;
    void Update() override;
};

class AlphaTrans : public Behaviour {
    TESSARY_COMPONENT(AlphaTrans, Behaviour)

public:
    static void Reflect(ClassBuilder<AlphaTrans>& c);
    // Only the delay: the rate stays as authored.
    void SetDelayTime(float delaytime) { state.delaytime = delaytime; }

    ColorBlendState state;
    Handle<SpriteRenderer> sp;

protected:
    void OnEnable() override;
    void Update() override;
};

}  // namespace tessary
