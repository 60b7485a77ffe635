/*
 * Keeps the grading values in plain fields and copies them into a lazily made material each time
 * an image is rendered, so a changed field shows in the next image. SetShaderName and material()
 * together keep that material matched to the current shader.
 */
#include "actors/CameraFX.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

namespace tessary {

CameraFX::CameraFX() = default;
// Defined here, where Material is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
CameraFX::~CameraFX() = default;

std::string CameraFX::shaderName() const { return shader ? std::string(shader->name()) : std::string(); }

// An empty name clears the shader without a lookup. Dropping the material makes the next
// material() call build one for the new shader.
void CameraFX::SetShaderName(const std::string& name) {
    shader = name.empty() ? nullptr : Shader::Find(name);
    material_.reset();
}

void CameraFX::SetArgs(const CameraFxArgs& args) {
    brightness = args.brightness;
    contrast = args.contrast;
    saturation = args.saturation;
    blue = args.blue;
    red = args.red;
    green = args.green;
}

// The values are positional and must follow the constructor's order, with blue before red and
// green.
CameraFxArgs CameraFX::GetArgs() const { return {brightness, contrast, saturation, blue, red, green}; }

Material* CameraFX::material() {
    if (!shader || !shader->isSupported()) return nullptr;
    // `shader` is public and can be assigned without SetShaderName, so the material's own shader
    // is compared too.
    if (!material_ || material_->shader() != shader.get()) {
        material_ = std::make_unique<Material>(shader);
        material_->SetName("CameraFX (runtime)");
    }
    return material_.get();
}

void CameraFX::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
    Material* m = material();
    // The source still has to be copied across, or the destination would not receive the image.
    if (!m) {
        Graphics::Blit(source, destination);
        return;
    }
    m->SetFloat("_Brightness", brightness);
    m->SetFloat("_Saturation", saturation);
    m->SetFloat("_Contrast", contrast);
    m->SetFloat("_blue", blue);
    m->SetFloat("_red", red);
    m->SetFloat("_green", green);
    Graphics::Blit(source, destination, m);
}

void CameraFxArgs::Reflect(ClassBuilder<CameraFxArgs>& c) {
    c.ValueType();
    c.Doc("Brightness, contrast, saturation and colour shifts of a CameraFX.");
    c.Constructor<>();
    c.Constructor<float, float, float, float, float, float>().Args(
        {"brightness", "contrast", "saturation", "blue", "red", "green"});
    c.Field("brightness", &CameraFxArgs::brightness);
    c.Field("contrast", &CameraFxArgs::contrast);
    c.Field("saturation", &CameraFxArgs::saturation);
    c.Field("blue", &CameraFxArgs::blue);
    c.Field("red", &CameraFxArgs::red);
    c.Field("green", &CameraFxArgs::green);
}

void CameraFX::Reflect(ClassBuilder<CameraFX>& c) {
    c.Doc("Colour-grading image effect of its camera.");
    // Registered through its name, so writing the property goes through SetShaderName and also
    // discards the old material.
    c.Property("shader", &CameraFX::shaderName, &CameraFX::SetShaderName).Usage(kUsageDefault)
        .Doc("the grading shader, by name");
    c.Field("brightness", &CameraFX::brightness);
    c.Field("contrast", &CameraFX::contrast);
    c.Field("saturation", &CameraFX::saturation);
    c.Field("blue", &CameraFX::blue);
    c.Field("red", &CameraFX::red);
    c.Field("green", &CameraFX::green);
    c.Method("SetArgs", &CameraFX::SetArgs).Args({"args"});
    c.Method("GetArgs", &CameraFX::GetArgs);
}

}  // namespace tessary
