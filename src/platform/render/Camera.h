#pragma once
// Camera: a view into the world with an exact projection, and the render callbacks of frame phase 8.
//
// Coordinates (all exact, no pixels are drawn):
//   world  --worldToCameraMatrix-->  camera space (right-handed: looks down -z, y up)
//          --projectionMatrix----->  clip space (OpenGL convention, depth -1 at near, +1 at far)
//   viewport: (0,0) bottom-left .. (1,1) top-right of the camera's rect; z = distance in front of
//             the camera along its forward axis (world units)
//   screen:   pixels, origin at the bottom-left of the screen (or of the target texture);
//             screen = pixelRect.position + viewport * pixelRect.size, z as for the viewport.
// The world-to-camera matrix uses the camera's world position and rotation only (its scale never
// distorts the view). A custom projection (SetProjectionMatrix) replaces the built-in one until
// ResetProjectionMatrix; an explicit aspect (SetAspect) holds until ResetAspect.
//
// The render target is the target texture when one is set, else the screen of
// Application::Current(). `rect` is normalised on that target; pixelRect is the part of it inside
// the target, in pixels.
//
// Rendering (frame phase 8, installed in a world while it has an enabled camera): every enabled
// camera of the world that is active in the hierarchy, by ascending depth (ties: enable order):
//   1. OnPreRender on the enabled behaviours of the camera's object, then Camera::onPreRender
//   2. image effects: the enabled components of the object implementing IRenderImageHandler, in
//      component order, each with OnRenderImage(source, destination): the first source is a
//      temporary texture of the camera's pixel size, each destination a new temporary texture, and
//      the last destination the camera's target texture (null: the screen)
//   3. OnPostRender on the same behaviours, then Camera::onPostRender; renderCount() grows by one.
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class RenderTexture;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A component that post-processes its camera's image (implement next to Component/Behaviour).
class IRenderImageHandler {
public:
    virtual ~IRenderImageHandler() = default;
    // destination null means the screen.
    virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;
};

class Camera : public Behaviour {
    TESSARY_COMPONENT(Camera, Behaviour)

public:
    Camera();

    // ---- the cameras of the current world (every world when none is current)
    // The first enabled camera (enable order) whose object is tagged "MainCamera"; null when none.
    static Camera* main();
    // Enabled cameras active in the hierarchy, in enable order.
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();
    // Called for every camera after its own OnPreRender / OnPostRender (all worlds).
    static std::vector<std::function<void(Camera&)>> onPreRender;
    static std::vector<std::function<void(Camera&)>> onPostRender;

    // ---- projection
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
    // Half the view height in world units (orthographic).
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size);
    // Vertical field of view in degrees (perspective), kept in [0.00001, 179].
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float distance);
    float farClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float distance);
    // Width / height of pixelRect (1 when it has no height), unless set explicitly.
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { hasAspect_ = false; }

    // ---- where it draws
    // Normalised viewport rectangle on the target, default (0, 0, 1, 1).
    const Rect& rect() const { return rect_; }
    void SetRect(const Rect& rect) { rect_ = rect; }
    // rect scaled to the target size and cut to the target.
    Rect pixelRect() const;
    // Sets rect so that pixelRect becomes `pixels` (the current target size).
    void SetPixelRect(const Rect& pixels);
    int pixelWidth() const;
    int pixelHeight() const;
    // The target size in pixels: the target texture's, else the screen's.
    int targetWidth() const;
    int targetHeight() const;

    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // Layers drawn (bit i = layer i); everything by default.
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    const Color& backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const Color& color) { backgroundColor_ = color; }
    RenderTexture* targetTexture() const { return targetTexture_.get(); }
    const std::shared_ptr<RenderTexture>& sharedTargetTexture() const { return targetTexture_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { targetTexture_ = std::move(texture); }

    // ---- matrices
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& projection);
    void ResetProjectionMatrix() { hasCustomProjection_ = false; }
    bool hasCustomProjection() const { return hasCustomProjection_; }

    // ---- conversions (see the top of this file)
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point: perspective rays start at the near plane and point away
    // from the camera position; orthographic rays are parallel to the camera's forward axis.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const {
        return ScreenPointToRay(Vector3(screen.x, screen.y, 0));
    }

    // Null-camera forms for screen-space overlay canvases, where a screen point equals a world
    // point on the canvas plane: the ray starts at (x, y, -100) and points along +z; the screen
    // point of a world point is (x, y, z).
    static Ray ScreenPointToRayOrOverlay(const Camera* camera, const Vector2& screen);
    static Vector3 WorldToScreenPointOrOverlay(const Camera* camera, const Vector3& world);
    // Where the ray through a screen point meets the plane; false when it is parallel to it or the
    // plane lies behind the ray's origin.
    static bool ScreenPointToPlane(const Camera* camera, const Vector2& screen, const Vector3& planePoint,
                                   const Vector3& planeNormal, Vector3& worldPoint);

    // ---- rendering
    // Runs this camera's render callbacks now (even when disabled), as phase 8 does.
    void Render();
    // Times this camera has rendered.
    long long renderCount() const { return renderCount_; }

    void CopyFrom(const Component& source, const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera-space point (right-handed) of viewport coordinates.
    Vector3 ViewportToCameraSpace(const Vector3& viewport) const;

    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    float aspect_ = 1.0f;
    bool hasAspect_ = false;
    Rect rect_{0, 0, 1, 1};
    float depth_ = 0.0f;
    int cullingMask_ = -1;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    std::shared_ptr<RenderTexture> targetTexture_;
    Matrix4x4 customProjection_ = Matrix4x4::identity();
    bool hasCustomProjection_ = false;
    long long renderCount_ = 0;
};

}  // namespace tessary
