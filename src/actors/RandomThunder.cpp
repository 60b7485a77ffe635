/*
 * Drives lightning from a single timer that counts up from the last flash. Update compares it with
 * randomTime: on passing it, the frame shows the full flash colours, the timer restarts and
 * RandomTime draws the next wait. In other frames the same timer sets how far each colour has
 * faded back. Colours go to the renderers through property blocks and to the global fog setting.
 */
#include "actors/RandomThunder.h"

#include "platform/random/Random.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/time/Time.h"

namespace tessary {
namespace {

// Reads the renderer's block before changing it, so other properties set there are kept. A null
// renderer is skipped, so either box may be left unset while the fog still flashes.
void SetRendererColor(MeshRenderer* renderer, const char* property, const Color& color) {
    if (!renderer) return;
    MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    block.SetColor(property, color);
    renderer->SetPropertyBlock(block);
}

}  // namespace

float RandomThunder::RandomTime() {
    if (isNext) {
        // Cleared as it is used and not rolled again on this path, so a quick flash is always
        // followed by a normal wait.
        isNext = false;
        return 0.1f;
    }
    const float t = Random::Default().Range(MinTime, MaxTime);
    // The roll is made with the wait before the first flash, not at the flash. With Continuous at
    // 20, draws of 0 to 19 set isNext; the coming flash then gets 0.1 as its next wait.
    if (Continuous > Random::Default().Range(0, 100)) isNext = true;
    return t;
}

void RandomThunder::Start() {
    RenderSettings::SetFogColor(NormalFogColor);
    randomTime = RandomTime();
}

void RandomThunder::Update() {
    timer += static_cast<float>(Time::deltaTime());
    const bool flash = timer > randomTime;
    if (flash) {
        timer = 0.0f;
        randomTime = RandomTime();
    }
    // A SkyBoxValue of 0.5 multiplies the colour by 1.5, so a channel of 0.4 becomes 0.6.
    const Color skyFlash = ChangeSkyBoxColor * (SkyBoxValue + 1.0f);
    SetRendererColor(LightningBox.TryGet(), "_TintColor",
                     flash ? ChangeLightningColor
                           : Color::Lerp(ChangeLightningColor, NormalLightningColor, timer * LightningBoxSpped));
    // At a speed of 7 the factor reaches 1 after about 0.14 s, so a second flash at 0.1 s cuts
    // into the fade. The factor keeps growing until the next flash, so the code relies on Lerp
    // holding its end colour.
    SetRendererColor(SkyBox.TryGet(), "_Color",
                     flash ? skyFlash : Color::Lerp(skyFlash, NormalSkyBoxColor, timer * SkyBoxSpped));
    RenderSettings::SetFogColor(flash ? ChangeFogColor : Color::Lerp(ChangeFogColor, NormalFogColor, timer * FogSpped));
}

void RandomThunder::Reflect(ClassBuilder<RandomThunder>& c) {
    c.Doc("Random lightning flashes on the sky box, the lightning box and the fog.");
    c.Field("SkyBox", &RandomThunder::SkyBox);
    c.Field("LightningBox", &RandomThunder::LightningBox);
    c.Field("SkyBoxValue", &RandomThunder::SkyBoxValue);
    c.Field("SkyBoxSpped", &RandomThunder::SkyBoxSpped);
    c.Field("LightningBoxSpped", &RandomThunder::LightningBoxSpped);
    c.Field("FogSpped", &RandomThunder::FogSpped);
    c.Field("MinTime", &RandomThunder::MinTime);
    c.Field("MaxTime", &RandomThunder::MaxTime);
    c.Field("Continuous", &RandomThunder::Continuous).Doc("percent chance of a quick second flash");
    c.Field("NormalSkyBoxColor", &RandomThunder::NormalSkyBoxColor);
    c.Field("ChangeSkyBoxColor", &RandomThunder::ChangeSkyBoxColor);
    c.Field("NormalLightningColor", &RandomThunder::NormalLightningColor);
    c.Field("ChangeLightningColor", &RandomThunder::ChangeLightningColor);
    c.Field("NormalFogColor", &RandomThunder::NormalFogColor);
    c.Field("ChangeFogColor", &RandomThunder::ChangeFogColor);
    c.Property("randomTime", +[](const RandomThunder& t) { return t.randomTime; });
    c.Property("isNext", +[](const RandomThunder& t) { return t.isNext; });
}

}  // namespace tessary
