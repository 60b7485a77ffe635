#pragma once
// Axis-aligned 2D rectangle (x, y is the minimum corner; width/height may be negative
// for an inverted rectangle). Contains includes the minimum edges and excludes the
// maximum ones; `==` is exact.
#include <string>

#include "platform/math/Mathf.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace tessary {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    constexpr void Set(float newX, float newY, float newWidth, float newHeight) {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }

    constexpr Vector2 position() const { return {x, y}; }
    constexpr void SetPosition(const Vector2& p) {
        x = p.x;
        y = p.y;
    }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr void SetSize(const Vector2& s) {
        width = s.x;
        height = s.y;
    }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    // Moves the rectangle so that its centre is c (size kept).
    constexpr void SetCenter(const Vector2& c) {
        x = c.x - width / 2.0f;
        y = c.y - height / 2.0f;
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // Edge setters move one edge and keep the opposite one in place.
    constexpr void SetXMin(float v) {
        const float oldXMax = xMax();
        x = v;
        width = oldXMax - x;
    }
    constexpr void SetYMin(float v) {
        const float oldYMax = yMax();
        y = v;
        height = oldYMax - y;
    }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMax(float v) { height = v - y; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    constexpr void SetMin(const Vector2& v) {
        SetXMin(v.x);
        SetYMin(v.y);
    }
    constexpr void SetMax(const Vector2& v) {
        SetXMax(v.x);
        SetYMax(v.y);
    }

    // xMin <= p.x < xMax and yMin <= p.y < yMax. allowInverse also accepts rectangles
    // with negative width or height (their edges swapped).
    constexpr bool Contains(const Vector2& p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    constexpr bool Contains(const Vector3& p) const { return Contains(Vector2(p.x, p.y)); }
    constexpr bool Contains(const Vector3& p, bool allowInverse) const {
        return allowInverse ? OrderMinMax(*this).Contains(Vector2(p.x, p.y)) : Contains(Vector2(p.x, p.y));
    }
    // The open interiors intersect (touching edges do not overlap).
    constexpr bool Overlaps(const Rect& other) const {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
               other.yMin() < yMax();
    }
    constexpr bool Overlaps(const Rect& other, bool allowInverse) const {
        return allowInverse ? OrderMinMax(*this).Overlaps(OrderMinMax(other)) : Overlaps(other);
    }

    // Point at normalised coordinates (each clamped to [0, 1]) inside the rectangle.
    static constexpr Vector2 NormalizedToPoint(const Rect& r, const Vector2& normalizedRectCoordinates) {
        return {Mathf::Lerp(r.x, r.xMax(), normalizedRectCoordinates.x),
                Mathf::Lerp(r.y, r.yMax(), normalizedRectCoordinates.y)};
    }
    // Normalised coordinates of point, each clamped to [0, 1] (0 on a zero-size axis).
    static constexpr Vector2 PointToNormalized(const Rect& r, const Vector2& point) {
        return {Mathf::InverseLerp(r.x, r.xMax(), point.x), Mathf::InverseLerp(r.y, r.yMax(), point.y)};
    }

    // "(x:a, y:b, width:c, height:d)" with two decimals.
    std::string ToString() const;

    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

private:
    static constexpr Rect OrderMinMax(Rect r) {
        if (r.width < 0.0f) {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0.0f) {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    }
};

}  // namespace tessary
