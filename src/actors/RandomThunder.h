#pragma once
// RandomThunder: lightning at random intervals. Every MinTime..MaxTime seconds the lightning box
// ("_TintColor"), the sky box ("_Color", brightened by SkyBoxValue) and the fog flash to their
// change colours and fade back to normal at their speeds; with probability Continuous percent a
// flash is followed by a second one 0.1 s later.
#include "platform/math/Color.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class MeshRenderer;

class RandomThunder : public Behaviour {
    TESSARY_COMPONENT(RandomThunder, Behaviour)

public:
    Handle<MeshRenderer> SkyBox;
    Handle<MeshRenderer> LightningBox;
    float SkyBoxValue = 0.5f;
    float SkyBoxSpped = 7.0f;
    float LightningBoxSpped = 7.0f;
    float FogSpped = 7.0f;
    float MinTime = 1.0f;
    float MaxTime = 4.0f;
    int Continuous = 20;
    Color NormalSkyBoxColor = Color::white();
    Color ChangeSkyBoxColor = Color::white();
    Color NormalLightningColor = Color::white();
    Color ChangeLightningColor = Color::white();
    Color NormalFogColor = Color::white();
    Color ChangeFogColor = Color::white();
    float timer = 0.0f;
    float randomTime = 0.0f;
    bool isNext = false;

    // The time to the next flash.
    float RandomTime();

    static void Reflect(ClassBuilder<RandomThunder>& c);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace tessary
