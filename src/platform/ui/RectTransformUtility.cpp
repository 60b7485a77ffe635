/*
 * Projects screen points onto the plane of a layout rectangle, and does the geometry around that:
 * hit tests, relative bounds, pixel snapping and layout mirroring. The screen tests are layered:
 * the containment test calls the local-point conversion, which calls the world-point one, and a
 * miss travels back up as false. Pixel snapping goes through world or screen space and returns to
 * local space. The flip functions work through RectTransform's setters, children before the
 * rectangle itself, and keep no state of their own.
 */
#include "platform/ui/RectTransformUtility.h"

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screenPoint,
                                                              const Camera* camera, Vector3& worldPoint) {
    // The result is cleared first, so a caller that ignores a false return reads a defined value.
    worldPoint = Vector3::zero();
    return Camera::ScreenPointToPlane(camera, screenPoint, rect.position(), rect.rotation() * Vector3::back(),
                                      worldPoint);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
    localPoint = Vector2::zero();
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    localPoint = Vector2(rect.InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                                        const Camera* camera, const Vector4& padding) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    const Rect r = rect.rect();
    const Rect inner = Rect::MinMaxRect(r.xMin() + padding.x, r.yMin() + padding.y, r.xMax() - padding.z,
                                        r.yMax() - padding.w);
    return inner.Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint) {
    return Vector2(Camera::WorldToScreenPointOrOverlay(camera, worldPoint));
}

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const Transform& root,
                                                                  const Transform& child) {
    if (!child.sceneObject()) return {};
    const auto rects = child.sceneObject()->GetComponentsInChildren<RectTransform>(false);
    // Without this exit the infinite start values below would come back as the bounds.
    if (rects.empty()) return Bounds(Vector3::zero(), Vector3::zero());
    Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity);
    Vector3 hi(Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity);
    const Matrix4x4& toLocal = root.worldToLocalMatrix();
    for (const RectTransform* rt : rects) {
        for (const Vector3& corner : rt->GetWorldCorners()) {
            const Vector3 v = toLocal.MultiplyPoint3x4(corner);
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
    }
    // A zero-size box at lo, grown to hi, spans exactly the collected corners.
    Bounds b(lo, Vector3::zero());
    b.Encapsulate(hi);
    return b;
}

Vector2 RectTransformUtility::PixelAdjustPoint(const Vector2& point, const Transform& element,
                                               const Canvas& canvas) {
    if (canvas.renderMode() == RenderMode::WorldSpace) return point;
    const Camera* camera =
        canvas.renderMode() == RenderMode::ScreenSpaceCamera ? canvas.worldCamera() : nullptr;
    const Vector3 world = element.TransformPoint(Vector3(point.x, point.y, 0.0f));
    // Without a camera, world units are screen pixels, so rounding happens in world space: (10.4,
    // 20.6) becomes (10, 21).
    if (!camera) {
        const Vector3 snapped(Mathf::Round(world.x), Mathf::Round(world.y), world.z);
        return Vector2(element.InverseTransformPoint(snapped));
    }
    // screen.z is left unrounded, because ScreenToWorldPoint needs the original depth to get back
    // to the same plane.
    Vector3 screen = camera->WorldToScreenPoint(world);
    screen.x = Mathf::Round(screen.x);
    screen.y = Mathf::Round(screen.y);
    return Vector2(element.InverseTransformPoint(camera->ScreenToWorldPoint(screen)));
}

Rect RectTransformUtility::PixelAdjustRect(const RectTransform& rect, const Canvas& canvas) {
    const Rect r = rect.rect();
    // Each corner snaps separately, so the size can change too: on an overlay, edges at 10.4 and
    // 20.6 become 10 and 21, and the width goes from 10.2 to 11.
    const Vector2 lo = PixelAdjustPoint(r.min(), rect, canvas);
    const Vector2 hi = PixelAdjustPoint(r.max(), rect, canvas);
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning,
                                            bool recursive) {
    // The axis indexes Vector2 components below, so other values are ignored.
    if (axis != 0 && axis != 1) return;
    if (recursive) {
        for (int i = 0; i < rect.childCount(); ++i) {
            // Children are flipped completely, whatever keepPositioning says for the top
            // rectangle. A plain Transform is skipped together with everything below it.
            if (RectTransform* child = RectTransform::Of(rect.GetChild(i)))
                FlipLayoutOnAxis(*child, axis, false, true);
        }
    }
    Vector2 pivot = rect.pivot();
    pivot[axis] = 1.0f - pivot[axis];
    rect.SetPivot(pivot);
    if (keepPositioning) return;
    Vector2 anchored = rect.anchoredPosition();
    anchored[axis] = -anchored[axis];
    Vector2 anchorMin = rect.anchorMin();
    Vector2 anchorMax = rect.anchorMax();
    // The old minimum is saved because the next line overwrites it. Anchors 0 and 0.3 become 0.7
    // and 1, which keeps min below max.
    const float temp = anchorMin[axis];
    anchorMin[axis] = 1.0f - anchorMax[axis];
    anchorMax[axis] = 1.0f - temp;
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetAnchoredPosition(anchored);
}

void RectTransformUtility::FlipLayoutAxes(RectTransform& rect, bool keepPositioning, bool recursive) {
    if (recursive) {
        for (int i = 0; i < rect.childCount(); ++i) {
            if (RectTransform* child = RectTransform::Of(rect.GetChild(i)))
                FlipLayoutAxes(*child, false, true);
        }
    }
    auto swap = [](const Vector2& v) { return Vector2(v.y, v.x); };
    rect.SetPivot(swap(rect.pivot()));
    // Pivot and size are swapped even with keepPositioning; it spares just the anchored position
    // and the anchors.
    rect.SetSizeDelta(swap(rect.sizeDelta()));
    if (keepPositioning) return;
    rect.SetAnchoredPosition(swap(rect.anchoredPosition()));
    rect.SetAnchorMin(swap(rect.anchorMin()));
    rect.SetAnchorMax(swap(rect.anchorMax()));
}

}  // namespace tessary
