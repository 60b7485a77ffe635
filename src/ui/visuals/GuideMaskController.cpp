/*
 * Places a hole in a full-screen mask over a target rectangle and decides which pointer hits the
 * mask keeps. SetMask converts the target's corners to canvas-local units, writes the centre to
 * the chosen material and starts tweens that shrink the hole. IsRaycastLocationValid reads the
 * same material values back, so the clickable area follows the visible hole during the tween.
 * shape_ links the two: it selects the material and test to use, and -1 means there is no hole.
 */
#include "ui/visuals/GuideMaskController.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/tween/SceneTweenTarget.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransformUtility.h"

namespace tessary {

void GuideMaskController::Awake() {
    img_Mask = Handle<Image>(sceneObject()->GetComponent<Image>());
    // Called here only for its log messages; SetMask checks again before it works.
    Ready();
}

bool GuideMaskController::Ready() const {
    if (!img_Mask) {
        Log::Error("mask初始化失败");
        return false;
    }
    // Both materials are required, even if only one shape is ever asked for.
    if (!mat_Rect || !mat_Circle) {
        Log::Error("材质未赋值");
        return false;
    }
    return true;
}

// The result is in the canvas's local units, not screen pixels: the point goes from world to
// screen and then into the canvas rectangle, using the canvas's camera for both steps. A null
// canvas gives a default vector.
Vector2 GuideMaskController::WorldToScreenPoints(const Canvas* canvas, const Vector3& world) {
    if (!canvas) return {};
    const Camera* camera = canvas->worldCamera();
    const Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, world);
    Vector2 local;
    if (const RectTransform* rect = RectTransform::Of(canvas->transform())) {
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen, camera, local);
    }
    return local;
}

Tweener GuideMaskController::TweenFloat(const std::shared_ptr<Material>& material, const char* name, float from,
                                        float to, float time) {
    // Written before the tween is created, so the tween's getter reads this as its starting value.
    material->SetFloat(name, from);
    // A weak pointer keeps a running tween from holding the material alive. If the material goes
    // away, the getter returns 0 and the setter does nothing. The name is copied so the lambdas
    // own it.
    std::weak_ptr<Material> weak = material;
    const std::string key = name;
    return Tweens::To([weak, key] { auto m = weak.lock(); return m ? m->GetFloat(key) : 0.0f; },
                      [weak, key](float v) { if (auto m = weak.lock()) m->SetFloat(key, v); }, to, time)
        .SetTarget(MakeTweenTarget(this));
}

void GuideMaskController::SetMask(RectTransform* target, int shape, float time, float offsetX, float offsetY) {
    // Checked before KillTweens, so a call with no target leaves the current mask and its tweens
    // running.
    if (!target || !Ready()) return;
    KillTweens();
    Image* image = img_Mask.Get();
    const std::shared_ptr<Material>& material = shape == 1 ? mat_Circle : mat_Rect;
    image->SetMaterial(material);
    const RectTransform::Corners corners = target->GetWorldCorners();
    const Canvas* canvas = image->canvas();
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector2 p = WorldToScreenPoints(canvas, corners[i]);
        targetCorners[i] = {p.x, p.y, 0.0f};
    }
    const Vector3& c0 = targetCorners[0];
    const Vector3& c1 = targetCorners[1];
    const Vector3& c3 = targetCorners[3];
    // Corner 3 lies across from corner 0 in x and corner 1 in y. With corners 0, 1 and 3 at (100,
    // 50), (100, 150) and (300, 50), the centre is (200, 100) and the half sizes are 100 and 50.
    center = {c0.x + (c3.x - c0.x) * 0.5f, c0.y + (c1.y - c0.y) * 0.5f, 0.0f};
    material->SetVector("_Center", {center.x, center.y, 0.0f, 0.0f});
    const float w = (c3.x - c0.x) * 0.5f;
    const float h = (c1.y - c0.y) * 0.5f;
    shape_ = shape == 1 ? 1 : 0;
    if (shape_ == 1) {
        // Half the diagonal, so the circle encloses the whole rectangle: half sizes of 100 and 50
        // give about 111.8. Only offsetX widens the circle; offsetY has no effect for this shape.
        const float r = std::sqrt(w * w + h * h);
        circleTween = TweenFloat(material, "_Slider", max_Circle, r + offset_Radius + offsetX, time);
    } else {
        rectWidthTween = TweenFloat(material, "_SliderX", max_Rect_Width, w + offset_Width + offsetX, time);
        rectHeightTween = TweenFloat(material, "_SliderY", max_Rect_Height, h + offset_Height + offsetY, time);
    }
}

// Works on handles that were never started, as SetMask calls it the first time too. Each handle is
// emptied so that a later call cannot act on a finished tween.
void GuideMaskController::KillTweens() {
    for (Tweener* t : {&circleTween, &rectWidthTween, &rectHeightTween}) {
        if (t->IsActive()) t->Kill(false);
        *t = Tweener();
    }
}

void GuideMaskController::ClearMask() {
    KillTweens();
    // From here on the raycast test returns true everywhere, so the image takes clicks over its
    // whole area until the next SetMask.
    shape_ = -1;
    if (Image* image = img_Mask.TryGet()) image->SetMaterial(nullptr);
}

// True means the mask takes the hit, false lets it through to what lies below. Each case that
// cannot be worked out returns true, so the mask blocks when in doubt.
bool GuideMaskController::IsRaycastLocationValid(const Vector2& screenPoint, const Camera* /*eventCamera*/) const {
    const Image* image = img_Mask.TryGet();
    if (shape_ < 0 || !image) return true;
    const std::shared_ptr<Material> material = shape_ == 1 ? mat_Circle : mat_Rect;
    if (!material) return true;
    // The pointer in canvas-local units, as the hole's centre and sizes are.
    Vector2 local;
    const Canvas* canvas = image->canvas();
    const RectTransform* canvasRect = canvas ? RectTransform::Of(canvas->transform()) : nullptr;
    // Uses the canvas's own camera, as the conversion of the centre did, and not the event camera
    // passed in; otherwise the two points might not be comparable.
    if (!canvasRect ||
        !RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, screenPoint, canvas->worldCamera(), local)) {
        return true;
    }
    const float dx = local.x - center.x;
    const float dy = local.y - center.y;
    bool inHole;
    if (shape_ == 1) {
        // The current tweened radius, not the final one: just after SetMask it is near max_Circle,
        // so clicks far from the target still pass.
        const float r = material->GetFloat("_Slider");
        // Comparing squares avoids a square root. A point exactly on the edge counts as mask, in
        // the rectangle test as well.
        inHole = dx * dx + dy * dy < r * r;
    } else {
        inHole = std::abs(dx) < material->GetFloat("_SliderX") && std::abs(dy) < material->GetFloat("_SliderY");
    }
    return !inHole;
}

void GuideMaskController::Reflect(ClassBuilder<GuideMaskController>& c) {
    c.Doc("The tutorial mask: darkens the screen except for a hole tweened onto a target rectangle.");
    c.Field("mat_Circle", &GuideMaskController::mat_Circle).Doc("material of the circular hole");
    c.Field("max_Circle", &GuideMaskController::max_Circle).Doc("the radius the hole starts from");
    c.Field("offset_Radius", &GuideMaskController::offset_Radius);
    c.Field("mat_Rect", &GuideMaskController::mat_Rect).Doc("material of the rectangular hole");
    c.Field("max_Rect_Width", &GuideMaskController::max_Rect_Width);
    c.Field("max_Rect_Height", &GuideMaskController::max_Rect_Height);
    c.Field("offset_Width", &GuideMaskController::offset_Width);
    c.Field("offset_Height", &GuideMaskController::offset_Height);
    c.Field("center", &GuideMaskController::center, kUsageScript).Doc("the hole's centre, canvas-local");
    c.Field("img_Mask", &GuideMaskController::img_Mask, kUsageScript);
    c.Method("SetMask", &GuideMaskController::SetMask).Args({"target", "shape", "time", "offsetX", "offsetY"});
    c.Method("ClearMask", &GuideMaskController::ClearMask);
    // Exposed as a static method, so scripts can convert a world position for any canvas without a
    // mask instance.
    c.StaticMethod("WorldToScreenPoints", &GuideMaskController::WorldToScreenPoints).Args({"canvas", "world"});
}

}  // namespace tessary
