/*
 * Turns camera settings into matrices, converts points between world, viewport and screen space,
 * and runs a camera's render callbacks. Enabling a camera puts it on one shared list and acquires
 * the render-phase hook for its world; the hook's function then renders that world's cameras by
 * depth. Matrices and the pixel rectangle are worked out from the current transform, settings and
 * target at each call. Screen conversions go through the viewport ones.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/math/Plane.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/WorldPhaseHook.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Enabled cameras of every world, in enable order.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

bool InWorldFilter(const Camera* camera) {
    const World* current = World::Current();
    return current == nullptr || camera->world() == current;
}

// Works on a snapshot of handles, because callbacks run by Render may enable, disable or destroy
// cameras and so change the shared list. A camera enabled during the pass is not rendered in it.
void RenderWorldCameras(World& world) {
    std::vector<Handle<Camera>> order;
    for (Camera* camera : EnabledCameras()) {
        if (camera->world() == &world && camera->isActiveAndEnabled()) order.emplace_back(camera);
    }
    // A stable sort keeps enable order for equal depths: A, B, C with depths 1, 0, 1 render as B,
    // A, C. No callback runs between collecting and sorting, so the handles still resolve here.
    std::stable_sort(order.begin(), order.end(), [](const Handle<Camera>& a, const Handle<Camera>& b) {
        return a.TryGet()->depth() < b.TryGet()->depth();
    });
    for (const Handle<Camera>& handle : order) {
        Camera* camera = handle.TryGet();
        if (camera && camera->isActiveAndEnabled()) camera->Render();
    }
}

detail::WorldPhaseHook& RenderHook() {
    static detail::WorldPhaseHook hook(FramePhase::Render, 0, &RenderWorldCameras);
    return hook;
}

// Logs and returns false for NaN or infinity, so the calling setter keeps its previous value.
bool Finite(float value, const char* what) {
    if (std::isfinite(value)) return true;
    Log::Error(Format("Camera: {0} must be a finite number", what));
    return false;
}

}  // namespace

std::vector<std::function<void(Camera&)>> Camera::onPreRender;
std::vector<std::function<void(Camera&)>> Camera::onPostRender;

Camera::Camera() = default;

void Camera::OnEnable() {
    EnabledCameras().push_back(this);
    if (World* w = world()) RenderHook().Acquire(*w);
}

void Camera::OnDisable() {
    auto& cameras = EnabledCameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
    if (World* w = world()) RenderHook().Release(*w);
}

Camera* Camera::main() {
    for (Camera* camera : EnabledCameras()) {
        if (InWorldFilter(camera) && camera->isActiveAndEnabled() && camera->CompareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* camera : EnabledCameras()) {
        if (InWorldFilter(camera) && camera->isActiveAndEnabled()) out.push_back(camera);
    }
    return out;
}

int Camera::allCamerasCount() {
    int count = 0;
    for (Camera* camera : EnabledCameras()) {
        if (InWorldFilter(camera) && camera->isActiveAndEnabled()) ++count;
    }
    return count;
}

// ---- projection settings

void Camera::SetOrthographicSize(float size) {
    if (Finite(size, "orthographicSize")) orthographicSize_ = size;
}

void Camera::SetFieldOfView(float degrees) {
    // The finite check has to come first, because std::clamp hands NaN back unchanged. An angle of
    // 200 becomes 179 and 0 becomes 0.00001, which keeps the tangent of the half angle finite and
    // above zero.
    if (Finite(degrees, "fieldOfView")) fieldOfView_ = std::clamp(degrees, 0.00001f, 179.0f);
}

void Camera::SetNearClipPlane(float distance) {
    if (Finite(distance, "nearClipPlane")) nearClipPlane_ = distance;
}

void Camera::SetFarClipPlane(float distance) {
    if (Finite(distance, "farClipPlane")) farClipPlane_ = distance;
}

float Camera::aspect() const {
    if (hasAspect_) return aspect_;
    const Rect pixels = pixelRect();
    return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

void Camera::SetAspect(float aspect) {
    if (!Finite(aspect, "aspect")) return;
    if (aspect <= 0.0f) {
        Log::Error("Camera: aspect must be positive");
        return;
    }
    aspect_ = aspect;
    hasAspect_ = true;
}

// ---- target and viewport

int Camera::targetWidth() const {
    return targetTexture_ ? targetTexture_->width() : Application::Current().screen().width();
}

int Camera::targetHeight() const {
    return targetTexture_ ? targetTexture_->height() : Application::Current().screen().height();
}

// Clamps the edges rather than the size, so an overhanging rectangle is cut: x 0.5 with width 1 on
// an 800-pixel target spans 400 to 800. The std::max calls turn a negative width or height into
// zero size instead of an inverted rectangle.
Rect Camera::pixelRect() const {
    const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
    const float x0 = std::clamp(rect_.xMin(), 0.0f, 1.0f) * w;
    const float x1 = std::clamp(rect_.xMax(), 0.0f, 1.0f) * w;
    const float y0 = std::clamp(rect_.yMin(), 0.0f, 1.0f) * h;
    const float y1 = std::clamp(rect_.yMax(), 0.0f, 1.0f) * h;
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

void Camera::SetPixelRect(const Rect& pixels) {
    const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
    if (w <= 0.0f || h <= 0.0f) {
        Log::Error("Camera: the render target has no size, pixelRect cannot be set");
        return;
    }
    // Kept as unclamped fractions; pixelRect does the cutting when read. A width of 400 on an
    // 800-pixel target is stored as 0.5 and becomes 960 if the target grows to 1920.
    rect_ = Rect(pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

// ---- matrices

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The product applies right to left: move the camera to the origin, undo its rotation, then
    // negate z, since the transform faces +z and camera space looks down -z. A point 10 units
    // ahead ends at z = -10.
    const Transform* t = transform();
    const Matrix4x4 inverseView =
        Matrix4x4::Rotate(Quaternion::Inverse(t->rotation())) * Matrix4x4::Translate(-t->position());
    return Matrix4x4::Scale({1, 1, -1}) * inverseView;
}

// Undoes worldToCameraMatrix in reverse order: the z flip, which is its own inverse, then
// rotation, then translation. The object's scale is left out here too; otherwise the two matrices
// would no longer be inverses and ViewportToWorldPoint would not match WorldToViewportPoint.
Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()) * Matrix4x4::Scale({1, 1, -1});
}

Matrix4x4 Camera::projectionMatrix() const {
    if (hasCustomProjection_) return customProjection_;
    const float a = aspect();
    if (orthographic_) {
        return Matrix4x4::Ortho(-orthographicSize_ * a, orthographicSize_ * a, -orthographicSize_,
                                orthographicSize_, nearClipPlane_, farClipPlane_);
    }
    return Matrix4x4::Perspective(fieldOfView_, a, nearClipPlane_, farClipPlane_);
}

void Camera::SetProjectionMatrix(const Matrix4x4& projection) {
    customProjection_ = projection;
    hasCustomProjection_ = true;
}

// ---- conversions

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    const float w = clip.w != 0.0f ? clip.w : 1.0f;
    // Maps -1..1 to 0..1, so -1 gives 0 and 0 gives 0.5. The z comes from camera space, not clip
    // depth, so the result can be passed back to ViewportToWorldPoint; it is negative for points
    // behind the camera.
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.z};
}

// Undoes the projection half of WorldToViewportPoint. For an orthographic camera of size 5 and
// aspect 2, viewport (0.75, 0.5, 10) gives ndcX 0.5, ndcY 0 and the point (5, 0, -10).
Vector3 Camera::ViewportToCameraSpace(const Vector3& viewport) const {
    const double ndcX = 2.0 * viewport.x - 1.0, ndcY = 2.0 * viewport.y - 1.0;
    const double distance = viewport.z;
    if (hasCustomProjection_) {
        // The line through the unprojected near and far points, at the asked depth.
        const Matrix4x4 inverse = customProjection_.inverse();
        const Vector3 nearPoint =
            inverse.MultiplyPoint({static_cast<float>(ndcX), static_cast<float>(ndcY), -1});
        const Vector3 farPoint =
            inverse.MultiplyPoint({static_cast<float>(ndcX), static_cast<float>(ndcY), 1});
        const double dz = static_cast<double>(farPoint.z) - nearPoint.z;
        // Finds where the line reaches z = -distance. With near z -1, far z -11 and distance 6, t
        // is (-6 + 1) / -10 = 0.5. When both points share one depth, t is 0 and the near point is
        // returned.
        const double t = dz != 0.0 ? (-distance - nearPoint.z) / dz : 0.0;
        return nearPoint + (farPoint - nearPoint) * static_cast<float>(t);
    }
    const double a = aspect();
    if (orthographic_) {
        const double size = orthographicSize_;
        return {static_cast<float>(ndcX * size * a), static_cast<float>(ndcY * size),
                static_cast<float>(-distance)};
    }
    // Dividing by 360 instead of 180 halves the angle while converting it to radians. At 90
    // degrees the tangent is 1, so half the view height equals the distance.
    const double tanHalf = std::tan(static_cast<double>(fieldOfView_) * kPi / 360.0);
    return {static_cast<float>(ndcX * distance * tanHalf * a), static_cast<float>(ndcY * distance * tanHalf),
            static_cast<float>(-distance)};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    return cameraToWorldMatrix().MultiplyPoint3x4(ViewportToCameraSpace(viewport));
}

// With pixels.x 400 and width 400, screen x 600 gives 0.5. Points outside the rectangle fall
// outside 0..1 without clamping, and an axis of zero size yields 0 instead of a division by zero.
Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const Rect pixels = pixelRect();
    const float x = pixels.width != 0.0f ? (screen.x - pixels.x) / pixels.width : 0.0f;
    const float y = pixels.height != 0.0f ? (screen.y - pixels.y) / pixels.height : 0.0f;
    return {x, y, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    const Rect pixels = pixelRect();
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane_});
    const Vector3 far = ViewportToWorldPoint({viewport.x, viewport.y, farClipPlane_});
    Vector3 direction = far - origin;
    // Equal near and far distances put both points in the same place and leave no direction, so
    // the forward axis is used.
    if (direction.sqrMagnitude() == 0.0f) direction = transform()->forward();
    return Ray(origin, direction);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint({screen.x, screen.y, 0.0f}));
}

Ray Camera::ScreenPointToRayOrOverlay(const Camera* camera, const Vector2& screen) {
    if (camera) return camera->ScreenPointToRay(screen);
    return Ray({screen.x, screen.y, -100.0f}, Vector3::forward());
}

Vector3 Camera::WorldToScreenPointOrOverlay(const Camera* camera, const Vector3& world) {
    return camera ? camera->WorldToScreenPoint(world) : world;
}

bool Camera::ScreenPointToPlane(const Camera* camera, const Vector2& screen, const Vector3& planePoint,
                                const Vector3& planeNormal, Vector3& worldPoint) {
    const Ray ray = ScreenPointToRayOrOverlay(camera, screen);
    const Plane plane(planeNormal, planePoint);
    float enter = 0.0f;
    // On false, worldPoint keeps the caller's value.
    if (!plane.Raycast(ray, enter)) return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

// ---- rendering

void Camera::Render() {
    SceneObject* object = sceneObject();
    if (!object || IsDestroyed()) return;
    // The handle is a local, so after callbacks it can tell whether the camera still exists
    // without reading any of its members.
    const Handle<Camera> self(this);

    // Pre-render, effects and post-render may add, remove or destroy components: walk by index and
    // re-check the camera between the steps.
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->GetComponentAtIndex(i);
        if (c && !c->IsDestroyed() && c->IsBehaviour() && c->Type().Has(kHasOnPreRender)) {
            static_cast<Behaviour*>(c)->SendPreRender();
        }
    }
    if (!self) return;
    for (const auto& callback : onPreRender) {
        if (callback) detail::CallGuarded([&] { callback(*this); });
    }
    if (!self) return;

    // Effects are collected before the first one runs, so one added by another effect does not
    // join this render. Handles let the loop skip an effect destroyed meanwhile. Components that
    // are not behaviours are taken without an enabled check.
    std::vector<Handle<Component>> effects;
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->GetComponentAtIndex(i);
        if (!c || c->IsDestroyed() || !dynamic_cast<IRenderImageHandler*>(c)) continue;
        if (c->IsBehaviour() && !static_cast<Behaviour*>(c)->isActiveAndEnabled()) continue;
        effects.emplace_back(c);
    }
    if (!effects.empty()) {
        const int w = std::max(1, pixelWidth()), h = std::max(1, pixelHeight());
        std::shared_ptr<RenderTexture> source = RenderTexture::GetTemporary(w, h, 24);
        for (std::size_t i = 0; i < effects.size(); ++i) {
            const bool last = i + 1 == effects.size();
            // The last step copies the shared pointer, which keeps the target alive during the
            // handler even if that handler assigns another one.
            std::shared_ptr<RenderTexture> destination =
                last ? targetTexture_ : RenderTexture::GetTemporary(w, h, 24);
            if (Component* c = effects[i].TryGet()) {
                auto* handler = dynamic_cast<IRenderImageHandler*>(c);
                detail::CallGuarded([&] { handler->OnRenderImage(source.get(), destination.get()); });
            }
            // Must come before the assignment, which overwrites source. With two effects, the
            // first temporary is released after the first effect and the second after the second;
            // the camera's target then lands in source, but the loop ends before it could be
            // released.
            RenderTexture::ReleaseTemporary(source);
            source = std::move(destination);
        }
    }
    if (!self) return;

    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->GetComponentAtIndex(i);
        if (c && !c->IsDestroyed() && c->IsBehaviour() && c->Type().Has(kHasOnPostRender)) {
            static_cast<Behaviour*>(c)->SendPostRender();
        }
    }
    if (!self) return;
    for (const auto& callback : onPostRender) {
        if (callback) detail::CallGuarded([&] { callback(*this); });
    }
    if (self) ++renderCount_;
}

void Camera::CopyFrom(const Component& source, const CloneMap& map) {
    Behaviour::CopyFrom(source, map);
    // Guards the cast below: descriptors are compared by address, and a source of another type
    // gets only the base class copy.
    if (&source.Type() != &Type()) return;
    // The reflected aspect and projection are computed unless set explicitly: copy what was set.
    const auto& o = static_cast<const Camera&>(source);
    aspect_ = o.aspect_;
    hasAspect_ = o.hasAspect_;
    customProjection_ = o.customProjection_;
    hasCustomProjection_ = o.hasCustomProjection_;
}

}  // namespace tessary
