#pragma once
// Conversions between screen points and layout rectangles. A null camera means a screen-space
// overlay canvas: the screen point (x, y) is the world point (x, y, z) on the rectangle's plane,
// reached by a ray from (x, y, -100) along +z.
//
// A screen point is brought onto a rectangle by casting the camera's ray through it onto the
// rectangle's plane (through its world position, normal = rotation * back); rectangles seen edge-on,
// or behind the ray's origin, are not hit.
#include "platform/math/Bounds.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace tessary {

class Camera;
class Canvas;
class RectTransform;
class Transform;

struct RectTransformUtility {
    // The point on rect's plane under screenPoint, in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    // The same in rect's local space (x, y of the local point).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    // Whether the point lies in rect (minimum edges included, maximum ones excluded), the rectangle
    // shrunk by padding (x left, y bottom, z right, w top; negative values grow it).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                             const Camera* camera, const Vector4& padding = {});
    static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
    // Bounds of child and everything below it (active objects) in root's local space.
    static Bounds CalculateRelativeRectTransformBounds(const Transform& root, const Transform& child);
    static Bounds CalculateRelativeRectTransformBounds(const Transform& transform) {
        return CalculateRelativeRectTransformBounds(transform, transform);
    }
    // Snaps a local point of element to the canvas's pixel grid (screen-space canvases only).
    static Vector2 PixelAdjustPoint(const Vector2& point, const Transform& element, const Canvas& canvas);
    static Rect PixelAdjustRect(const RectTransform& rect, const Canvas& canvas);
    // Mirrors the layout of rect (and optionally its children) on an axis: pivot, anchors and
    // anchored position are reflected (axis 0 horizontal, 1 vertical).
    static void FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning, bool recursive);
    // Swaps the x and y of pivot, size, anchors and anchored position.
    static void FlipLayoutAxes(RectTransform& rect, bool keepPositioning, bool recursive);
};

}  // namespace tessary
