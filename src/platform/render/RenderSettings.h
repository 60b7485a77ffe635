#pragma once
// RenderSettings: the scene-wide fog and ambient light (process-wide values, as the engine's
// static render settings are).
#include <memory>

#include "platform/math/Color.h"

namespace tessary {

class Material;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };

class RenderSettings {
public:
    static bool fog();
    static void SetFog(bool enabled);
    static const Color& fogColor();
    static void SetFogColor(const Color& color);
    static FogMode fogMode();
    static void SetFogMode(FogMode mode);
    static float fogDensity();
    static void SetFogDensity(float density);
    static float fogStartDistance();
    static void SetFogStartDistance(float distance);
    static float fogEndDistance();
    static void SetFogEndDistance(float distance);

    static const Color& ambientLight();
    static void SetAmbientLight(const Color& color);
    static AmbientMode ambientMode();
    static void SetAmbientMode(AmbientMode mode);
    static float ambientIntensity();
    static void SetAmbientIntensity(float intensity);
    static const Color& ambientSkyColor() { return ambientLight(); }

    static const std::shared_ptr<Material>& skybox();
    static void SetSkybox(std::shared_ptr<Material> material);

    // Engine defaults: no fog, grey fog colour (0.5, 0.5, 0.5, 1), ExponentialSquared, density
    // 0.01, start 0, end 300; ambient (0.212, 0.227, 0.259, 1), Skybox mode, intensity 1.
    static void Reset();
};

}  // namespace tessary
