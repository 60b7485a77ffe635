/*
 * Builds the whole shadow chain once, in Awake: the camera draws into a new render texture, and a
 * new material hands that texture to the projector on the same object. The projector copies the
 * camera's orthographic size, so the projected area matches the rendered one. Nothing is refreshed
 * afterwards, so changing Size, Intensity or FalloffTex later has no effect on an existing shadow.
 */
#include "actors/ProjectorShadow.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Projector.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

void ProjectorShadow::Awake() {
    Camera* camera = sceneObject()->GetComponent<Camera>();
    Projector* projector = sceneObject()->GetComponent<Projector>();
    if (!camera || !projector) {
        // Returning here leaves the material and the texture unset, so material() and
        // shadowTexture() return null.
        Log::Error("ProjectorShadow needs a Camera and a Projector on " + sceneObject()->name());
        return;
    }
    camera_ = camera;
    projector_ = projector;
    const float size = camera->orthographicSize();
    projector->orthographic = true;
    projector->orthographicSize = size;
    // A Size of 2048 by 1024 gives 2; a zero height falls back to 1 rather than dividing by zero.
    projector->aspectRatio = Size.y != 0.0f ? Size.x / Size.y : 1.0f;
    material_ = std::make_shared<Material>("Vartel/Projector/ProjectorShadow");
    material_->SetTexture("_FalloffTex", FalloffTex);
    material_->SetFloat("_Intensity", Intensity);
    projector->SetMaterial(material_);
    texture_ = std::make_shared<RenderTexture>(static_cast<int>(Size.x), static_cast<int>(Size.y), 0,
                                               RenderTextureFormat::ARGB32);
    texture_->SetName("ShadowRT");
    // The enum values are the sample counts themselves, so the cast is enough; a new entry must
    // keep to that.
    texture_->SetAntiAliasing(static_cast<int>(RTAntiAliasing));
    texture_->SetFilterMode(FilterMode::Bilinear);
    texture_->SetWrapMode(TextureWrapMode::Clamp);
    camera->SetTargetTexture(texture_);
    material_->SetTexture("_ShadowTex", texture_);
}

void ProjectorShadow::Reflect(ClassBuilder<ProjectorShadow>& c) {
    c.Doc("Blob shadow: its camera renders into a texture its projector casts.");
    c.Enum<AntiAliasing>("AntiAliasing")
        .Value("None", AntiAliasing::None)
        .Value("Samples2", AntiAliasing::Samples2)
        .Value("Samples4", AntiAliasing::Samples4)
        .Value("Samples8", AntiAliasing::Samples8);
    c.Field("Size", &ProjectorShadow::Size);
    c.Field("RTAntiAliasing", &ProjectorShadow::RTAntiAliasing);
    c.Field("Intensity", &ProjectorShadow::Intensity);
}

}  // namespace tessary
