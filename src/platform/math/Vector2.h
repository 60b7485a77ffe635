/*
 * Provides a small value type for 2D points, directions and sizes, with its arithmetic,
 * interpolation and comparison. Simple operations are constexpr and inline, so they can be used in
 * constant expressions; those needing more work are only declared here and defined in the source
 * file. Static functions and binary operators return new values, while Set, Scale, Normalize and
 * the compound assignments change the object in place. Clamped or default forms such as Lerp and
 * the short SmoothDamp forward to the general form, so a change to the general form reaches both.
 */
#pragma once
// 2D vector. `==` is approximate, as engines define it: the two vectors are within
// 1e-5 of each other (squared distance < 1e-10). Use Equals for exact comparison.
#include <cmath>
#include <string>

#include "platform/math/Mathf.h"

namespace tessary {

// A forward declaration is enough because Vector3.h includes this header. The converting
// constructor below gets its body at the end of Vector3.h, so code that converts from 3D must
// include that header.
struct Vector3;

struct Vector2 {
    // Length threshold for Normalize and, squared, the distance threshold for `==`.
    static constexpr float kEpsilon = 0.00001f;
    // Compared in Angle with the product of the two lengths, so it is far smaller than kEpsilon
    // and short vectors still give an angle.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z (the engine's implicit 3D -> 2D conversion).
    constexpr Vector2(const Vector3& v);

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector2 negativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

    // Component access by index 0..1; throws std::out_of_range otherwise.
    float operator[](int index) const;
    float& operator[](int index);
    constexpr void Set(float newX, float newY) {
        x = newX;
        y = newY;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Unit vector in the same direction, or zero when the magnitude is <= 1e-5.
    Vector2 normalized() const {
        // Works on a copy, so the original stays unchanged.
        Vector2 v = *this;
        v.Normalize();
        return v;
    }
    void Normalize() {
        const float mag = magnitude();
        // Guards the division: (3, 4) has length 5 and becomes (0.6, 0.8), while a tiny vector
        // becomes zero. A NaN length also fails this test and gives zero.
        if (mag > kEpsilon) {
            x /= mag;
            y /= mag;
        } else {
            x = y = 0.0f;
        }
    }
    // Suits infinite vectors, which `==` cannot match, and is false if a component is NaN.
    constexpr bool Equals(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr void Scale(const Vector2& s) {
        x *= s.x;
        y *= s.y;
    }
    // "(x, y)" with two decimals.
    std::string ToString() const;

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // t outside [0, 1] extrapolates: from (0, 0) to (10, 20) with t = 1.5 gives (15, 30). Rounding
    // can leave t = 1 slightly off b.
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Returns target itself once it is within reach, so repeated steps end exactly there instead
    // of overshooting.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // inNormal must be unit length, since its length enters the result squared. Direction (1, -1)
    // on normal (0, 1): the dot is -1, f is 2 and the result is (1, 1).
    static constexpr Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal) {
        const float f = -2.0f * Dot(inNormal, inDirection);
        return {f * inNormal.x + inDirection.x, f * inNormal.y + inDirection.y};
    }
    // Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // Unsigned angle in degrees, 0 when either vector is (near) zero.
    static float Angle(const Vector2& from, const Vector2& to);
    // Angle in degrees, positive when `to` is counter-clockwise from `from`.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    // Shorter vectors come back unchanged; longer ones keep their direction. maxLength is compared
    // by its square, so pass a non-negative value.
    static Vector2 ClampMagnitude(const Vector2& vector, float maxLength);
    // currentVelocity is a mutable reference, so the caller must supply its own variable for it.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                              float smoothTime, float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }

    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Divides per component with no zero check; a zero in b gives infinity or NaN on that axis.
    friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
    // Not transitive: a may equal b and b equal c while a differs from c, so do not build hashing
    // or ordering on it. Two equal infinities subtract to NaN and compare unequal.
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy < kEpsilon * kEpsilon;
    }
    friend constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
    constexpr Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    constexpr Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float d) { return *this = *this * d; }
    constexpr Vector2& operator/=(float d) { return *this = *this / d; }
};

}  // namespace tessary
