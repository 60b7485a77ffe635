#pragma once
// ProjectorShadow: a blob shadow. The camera on this object renders the shadow casters into a
// render texture ("ShadowRT", `Size`, no depth); the projector on the same object projects it
// orthographically (the camera's size, aspect Size.x / Size.y) with a material of the shader
// "Vartel/Projector/ProjectorShadow" (_ShadowTex, _FalloffTex, _Intensity). Set up when created.
#include <memory>

#include "platform/math/Vector2.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Camera;
class Material;
class Projector;
class RenderTexture;
class Texture;

class ProjectorShadow : public Behaviour {
    TESSARY_COMPONENT(ProjectorShadow, Behaviour)

public:
    enum class AntiAliasing : int { None = 1, Samples2 = 2, Samples4 = 4, Samples8 = 8 };

    Vector2 Size{1024.0f, 1024.0f};
    AntiAliasing RTAntiAliasing = AntiAliasing::None;
    std::shared_ptr<Texture> FalloffTex;
    float Intensity = 0.5f;

    Material* material() const { return material_.get(); }
    RenderTexture* shadowTexture() const { return texture_.get(); }

    static void Reflect(ClassBuilder<ProjectorShadow>& c);

protected:
    void Awake() override;

private:
    Handle<Camera> camera_;
    Handle<Projector> projector_;
    std::shared_ptr<Material> material_;
    std::shared_ptr<RenderTexture> texture_;
};

}  // namespace tessary
