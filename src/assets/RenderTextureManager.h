#pragma once
// RenderTextureManager: the one off-screen camera that films interface models into a render texture,
// the texture (taken from the render platform's temporary pool) and the models placed in front of
// the camera (`Target`). `Target` is kept in the left-to-right order in which the camera sees the
// models (screen x, stable for equal x), the order ModelRotate relies on. Main thread only.
#include <memory>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class RenderTextureManager : public Behaviour {
    TESSARY_COMPONENT(RenderTextureManager, Behaviour)

public:
    // The component created last.
    static inline Handle<RenderTextureManager> instance;

    Handle<Camera> RtCamera;
    std::shared_ptr<RenderTexture> rtTexture;
    std::vector<Handle<SceneObject>> Target;

    RenderTextureManager() { Target.reserve(2); }

    static RenderTextureManager* GetInstance() { return instance.TryGet(); }
    Camera* camera() const { return RtCamera.TryGet(); }

    // A temporary texture of that description with its sampling set; it becomes rtTexture (a texture
    // held before goes back to the pool, and the camera follows the new one).
    std::shared_ptr<RenderTexture> GetRT(int width, int height, int depthBuffer, RenderTextureFormat format,
                                         RenderTextureReadWrite rw, FilterMode filterMode,
                                         TextureWrapMode wrapMode);
    // The 1024 x 1024 ARGB32 texture the camera renders into, created on first use.
    std::shared_ptr<RenderTexture> Get3DRenderTexture();
    // Gives the texture back to the pool, forgets the models and stops the camera rendering into it.
    void ReleaseRT();
    // Places `go` under the camera at the local offsets and re-orders Target.
    void Set3DObject(SceneObject* go, float offsetX, float offsetY, float offsetZ);
    // Destroys `go` when it is one of Target; anything else is left alone.
    void DestroyObject(SceneObject* go);
    void SetCameraEnable(bool enable);
    void SetCameraMode(bool orthographic);
    // Only for an orthographic camera.
    void SetCameraSize(float size);
    void SetAllActive(bool active);

    // Drops destroyed models and orders the rest by their screen x as the camera sees them.
    void SortTargets();

    static void Reflect(ClassBuilder<RenderTextureManager>& c);

protected:
    void Awake() override;

private:
    Camera& RequireCamera() const;
};

}  // namespace tessary
