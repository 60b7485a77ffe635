#pragma once
// CameraFX: a colour-grading image effect on its camera. Each rendered frame it draws the image
// through a material of `shader` with the floats "_Brightness", "_Saturation", "_Contrast",
// "_blue", "_red" and "_green" from its fields; without a usable shader the image passes through
// unchanged. The material is made once, on first use, and never saved with the scene.
// CameraFxArgs carries the six values as one record.
#include <memory>
#include <string>

#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class Material;
class Shader;

struct CameraFxArgs {
    float brightness = 1.0f;
    float contrast = 1.0f;
    float saturation = 1.0f;
    float blue = 0.0f;
    float red = 0.0f;
    float green = 0.0f;

    CameraFxArgs() = default;
    CameraFxArgs(float brightness_, float contrast_, float saturation_, float blue_, float red_, float green_)
        : brightness(brightness_), contrast(contrast_), saturation(saturation_), blue(blue_), red(red_),
          green(green_) {}

    static void Reflect(ClassBuilder<CameraFxArgs>& c);
};

class CameraFX : public Behaviour, public IRenderImageHandler {
    TESSARY_COMPONENT(CameraFX, Behaviour)

public:
    CameraFX();
    ~CameraFX() override;

    std::shared_ptr<Shader> shader;
    float brightness = 1.0f;
    float contrast = 1.0f;
    float saturation = 1.0f;
    float blue = 0.0f;
    float red = 0.0f;
    float green = 0.0f;

    // By name (Shader::Find); "" when none is set.
    std::string shaderName() const;
    void SetShaderName(const std::string& name);
    void SetArgs(const CameraFxArgs& args);
    CameraFxArgs GetArgs() const;
    // The grading material; null without a supported shader.
    Material* material();

    void OnRenderImage(RenderTexture* source, RenderTexture* destination) override;

    static void Reflect(ClassBuilder<CameraFX>& c);

private:
    std::unique_ptr<Material> material_;
};

}  // namespace tessary
