/*
 * Holds the fog, ambient and skybox values in one process-wide record and hands them out one field
 * at a time. Each accessor reaches the record through S(), which builds it with its defaults on
 * first use. Setters store the value as given, with no range check and no notification, so a
 * reader sees a change only when it asks again.
 */
#include "platform/render/RenderSettings.h"

#include "platform/render/Material.h"

namespace tessary {
namespace {

struct Settings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};
    AmbientMode ambientMode = AmbientMode::Skybox;
    float ambientIntensity = 1.0f;
    std::shared_ptr<Material> skybox;
};

// A function-local static is built on the first call, so the record is ready even for callers that
// run during static initialisation.
Settings& S() {
    static Settings settings;
    return settings;
}

}  // namespace

bool RenderSettings::fog() { return S().fog; }
void RenderSettings::SetFog(bool enabled) { S().fog = enabled; }
// The reference points into the live record: a later SetFogColor or Reset changes what the holder
// sees.
const Color& RenderSettings::fogColor() { return S().fogColor; }
void RenderSettings::SetFogColor(const Color& color) { S().fogColor = color; }
FogMode RenderSettings::fogMode() { return S().fogMode; }
void RenderSettings::SetFogMode(FogMode mode) { S().fogMode = mode; }
float RenderSettings::fogDensity() { return S().fogDensity; }
void RenderSettings::SetFogDensity(float density) { S().fogDensity = density; }
float RenderSettings::fogStartDistance() { return S().fogStart; }
void RenderSettings::SetFogStartDistance(float distance) { S().fogStart = distance; }
float RenderSettings::fogEndDistance() { return S().fogEnd; }
void RenderSettings::SetFogEndDistance(float distance) { S().fogEnd = distance; }
const Color& RenderSettings::ambientLight() { return S().ambientLight; }
void RenderSettings::SetAmbientLight(const Color& color) { S().ambientLight = color; }
AmbientMode RenderSettings::ambientMode() { return S().ambientMode; }
void RenderSettings::SetAmbientMode(AmbientMode mode) { S().ambientMode = mode; }
float RenderSettings::ambientIntensity() { return S().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float intensity) { S().ambientIntensity = intensity; }
const std::shared_ptr<Material>& RenderSettings::skybox() { return S().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) { S().skybox = std::move(material); }
// Assigning a fresh Settings keeps the member initialisers as the one place for defaults, and
// gives up this record's share of the skybox material.
void RenderSettings::Reset() { S() = Settings{}; }

}  // namespace tessary
