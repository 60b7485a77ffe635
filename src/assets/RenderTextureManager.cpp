/*
 * Manages the texture an off-screen camera renders into and the models parented under that camera.
 * Get3DRenderTexture takes a default texture through GetRT and attaches the camera, while
 * ReleaseRT undoes both and empties Target. Set3DObject and DestroyObject change the model list,
 * which holds handles, so a model destroyed elsewhere stays as a dead entry until SortTargets
 * runs. Operations that cannot work without a camera go through RequireCamera and throw; the
 * others test the handle and carry on.
 */
#include "assets/RenderTextureManager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {

void RenderTextureManager::Awake() { instance = this; }

// Throws instead of returning null, so callers can use the reference directly. Call it before
// changing any state, so that a throw leaves the manager as it was.
Camera& RenderTextureManager::RequireCamera() const {
    Camera* camera = RtCamera.TryGet();
    if (!camera) throw std::runtime_error("RenderTextureManager: RtCamera is not set");
    return *camera;
}

std::shared_ptr<RenderTexture> RenderTextureManager::GetRT(int width, int height, int depthBuffer,
                                                           RenderTextureFormat format,
                                                           RenderTextureReadWrite rw, FilterMode filterMode,
                                                           TextureWrapMode wrapMode) {
    // Rejected before a texture is taken, so a bad size leaves the current texture and the camera
    // untouched.
    if (width <= 0 || height <= 0) throw std::invalid_argument("GetRT: width and height must be positive");
    std::shared_ptr<RenderTexture> texture =
        RenderTexture::GetTemporary(width, height, depthBuffer, format, rw);
    texture->SetFilterMode(filterMode);
    texture->SetWrapMode(wrapMode);
    // Handing back a texture equal to the new one would return to the pool the very texture about
    // to be stored, hence the comparison.
    if (rtTexture && rtTexture != texture) {
        Camera* camera = RtCamera.TryGet();
        // The camera is moved before the old texture is released, so it is not left rendering into
        // one the pool may lend out again. A camera aimed at some other target is left there.
        if (camera && camera->sharedTargetTexture() == rtTexture) camera->SetTargetTexture(texture);
        RenderTexture::ReleaseTemporary(rtTexture);
    }
    rtTexture = texture;
    return rtTexture;
}

std::shared_ptr<RenderTexture> RenderTextureManager::Get3DRenderTexture() {
    // A texture already held is returned as it is, even when an earlier GetRT gave it another size
    // or format.
    if (!rtTexture) {
        Camera& camera = RequireCamera();
        GetRT(1024, 1024, 1, RenderTextureFormat::ARGB32, RenderTextureReadWrite::Default,
              FilterMode::Bilinear, TextureWrapMode::Clamp);
        // GetRT moves the camera only when it was rendering into the previous rtTexture. Here
        // there was none, so the camera has to be attached explicitly.
        camera.SetTargetTexture(rtTexture);
    }
    return rtTexture;
}

void RenderTextureManager::ReleaseRT() {
    if (rtTexture) RenderTexture::ReleaseTemporary(rtTexture);
    // Only the handles are dropped: the models are not destroyed and stay under the camera.
    Target.clear();
    if (Camera* camera = RtCamera.TryGet()) camera->SetTargetTexture(nullptr);
    rtTexture.reset();
}

void RenderTextureManager::Set3DObject(SceneObject* go, float offsetX, float offsetY, float offsetZ) {
    if (!go) throw std::invalid_argument("Set3DObject: the object is nil");
    Camera& camera = RequireCamera();
    // Placing a model that is already listed only moves it; a second entry would make it count
    // twice in Target.
    const bool known =
        std::any_of(Target.begin(), Target.end(), [go](const auto& h) { return h.TryGet() == go; });
    if (!known) Target.push_back(go->GetHandle());
    go->transform()->SetParent(camera.transform(), false);
    go->transform()->SetLocalPosition(Vector3(offsetX, offsetY, offsetZ));
    // Comes last because the order depends on the position just set.
    SortTargets();
}

void RenderTextureManager::SortTargets() {
    // Dead handles go first because the comparison below dereferences both handles without a test.
    // This cleanup happens even when there is no camera to sort by.
    std::erase_if(Target, [](const Handle<SceneObject>& h) { return !h.TryGet(); });
    const Camera* camera = RtCamera.TryGet();
    if (!camera) return;
    // Screen x values 300, 120, 300 become 120, 300, 300, with the two equal models keeping their
    // earlier order.
    std::stable_sort(Target.begin(), Target.end(), [camera](const auto& a, const auto& b) {
        return camera->WorldToScreenPoint(a->transform()->position()).x <
               camera->WorldToScreenPoint(b->transform()->position()).x;
    });
}

void RenderTextureManager::DestroyObject(SceneObject* go) {
    if (!go) return;
    const auto it =
        std::find_if(Target.begin(), Target.end(), [go](const auto& h) { return h.TryGet() == go; });
    if (it == Target.end()) return;
    // The entry is removed before the object is destroyed, so Target does not keep a handle to it.
    Target.erase(it);
    Destroy(go);
}

void RenderTextureManager::SetCameraEnable(bool enable) { RequireCamera().SetEnabled(enable); }

void RenderTextureManager::SetCameraMode(bool orthographic) { RequireCamera().SetOrthographic(orthographic); }

void RenderTextureManager::SetCameraSize(float size) {
    Camera& camera = RequireCamera();
    // A perspective camera keeps its settings and no error is raised.
    if (camera.orthographic()) camera.SetOrthographicSize(size);
}

void RenderTextureManager::SetAllActive(bool active) {
    for (const auto& handle : Target) {
        // Models destroyed since the last sort are still listed, so each handle is tested.
        if (SceneObject* go = handle.TryGet()) go->SetActive(active);
    }
}

void RenderTextureManager::Reflect(ClassBuilder<RenderTextureManager>& c) {
    c.Doc("The off-screen camera that films interface models into a render texture.");
    c.StaticField("instance", &RenderTextureManager::instance);
    c.StaticMethod("GetInstance", &RenderTextureManager::GetInstance);
    c.Field("RtCamera", &RenderTextureManager::RtCamera);
    c.Property("Camera", &RenderTextureManager::camera).Doc("the off-screen camera");
    c.Field("rtTexture", &RenderTextureManager::rtTexture, kUsageScript);
    c.Field("Target", &RenderTextureManager::Target, kUsageScript)
        .Doc("the models in front of the camera, left to right as the camera sees them");
    c.Method("GetRT", &RenderTextureManager::GetRT)
        .Args({"width", "height", "depthBuffer", "format", "rw", "filterMode", "wrapMode"});
    c.Method("Get3DRenderTexture", &RenderTextureManager::Get3DRenderTexture);
    c.Method("ReleaseRT", &RenderTextureManager::ReleaseRT);
    c.Method("Set3DObject", &RenderTextureManager::Set3DObject).Args({"go", "offsetX", "offsetY", "offsetZ"});
    c.Method("DestroyObject", &RenderTextureManager::DestroyObject).Args({"go"});
    c.Method("SetCameraEnable", &RenderTextureManager::SetCameraEnable).Args({"enable"});
    c.Method("SetCameraMode", &RenderTextureManager::SetCameraMode).Args({"orthographic"});
    c.Method("SetCameraSize", &RenderTextureManager::SetCameraSize).Args({"size"});
    c.Method("SetAllActive", &RenderTextureManager::SetAllActive).Args({"active"});
}

}  // namespace tessary
