/*
 * Plain value type of four floats whose arithmetic works component by component. Length, distance,
 * normalising and approximate equality all go through sqrMagnitude, and the compound assignments
 * go through the binary operators, so a change to one of those reaches everything built on it. The
 * functions that need a square root, or the index and formatting helpers, are not constexpr; the
 * rest can be evaluated at compile time.
 */
#pragma once
// 4D vector (also the raw form of colours and quaternions). `==` is approximate
// (squared distance < 1e-10); Equals is exact.
#include <cmath>
#include <string>

#include "platform/math/Mathf.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace tessary {

struct Vector4 {
    // Serves two tests: as a length in Normalize, and squared in operator==, which compares
    // squared distances.
    static constexpr float kEpsilon = 0.00001f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    constexpr Vector4(float x_, float y_) : x(x_), y(y_), z(0.0f), w(0.0f) {}
    // Implicit conversions fill the missing components with 0 and drop extra ones.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    // Conversions run both ways, so a Vector4 passed where a Vector3 is expected loses w silently.
    constexpr operator Vector3() const { return {x, y, z}; }
    constexpr operator Vector2() const { return {x, y}; }

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Vector4 positiveInfinity() {
        return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    }
    static constexpr Vector4 negativeInfinity() { return -positiveInfinity(); }

    // Component access by index 0..3; throws std::out_of_range otherwise.
    float operator[](int index) const;
    // Returns a reference to the component, so v[3] = 1 writes w.
    float& operator[](int index);
    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction, or zero when the magnitude is <= 1e-5.
    Vector4 normalized() const { return Normalize(*this); }
    // Changes the vector in place; one too short to have a direction becomes zero instead of
    // keeping its value.
    void Normalize() { *this = Normalize(*this); }
    constexpr bool Equals(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr void Scale(const Vector4& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
        w *= s.w;
    }
    // "(x, y, z, w)" with two decimals.
    std::string ToString() const;

    // (3, 0, 4, 0) has magnitude 5 and gives (0.6, 0, 0.8, 0). The test is written so that a NaN
    // magnitude also fails it and yields zero.
    static Vector4 Normalize(const Vector4& v) {
        const float mag = v.magnitude();
        return mag > kEpsilon ? v / mag : zero();
    }
    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
    // Clamping t keeps the result between a and b: from 0 to 10, t = 1.5 gives 10 here but 15 from
    // LerpUnclamped.
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Computed as a + (b - a) * t, so t = 0 returns a for finite input, while t = 1 can differ
    // from b by rounding.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Chosen per component, so the result can mix both inputs: (1, 5, 0, 0) and (3, 2, 0, 0) give
    // (1, 2, 0, 0).
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    static Vector4 Project(const Vector4& a, const Vector4& b);
    static Vector4 ClampMagnitude(const Vector4& vector, float maxLength);

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(const Vector4& a, float d) {
        return {a.x * d, a.y * d, a.z * d, a.w * d};
    }
    friend constexpr Vector4 operator*(float d, const Vector4& a) {
        return {a.x * d, a.y * d, a.z * d, a.w * d};
    }
    friend constexpr Vector4 operator/(const Vector4& a, float d) {
        return {a.x / d, a.y / d, a.z / d, a.w / d};
    }
    // A difference of 0.000005 in x alone squares to 2.5e-11 and counts as equal; 0.00002 squares
    // to 4e-10 and does not. Such equality is not transitive, so it does not suit hash keys or
    // sorting. Infinite components subtract to NaN and compare unequal here, though Equals accepts
    // them.
    friend constexpr bool operator==(const Vector4& a, const Vector4& b) {
        return (a - b).sqrMagnitude() < kEpsilon * kEpsilon;
    }
    friend constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }
    // The full result is computed before it is assigned, so v -= v is well defined.
    constexpr Vector4& operator+=(const Vector4& o) { return *this = *this + o; }
    constexpr Vector4& operator-=(const Vector4& o) { return *this = *this - o; }
    constexpr Vector4& operator*=(float d) { return *this = *this * d; }
    constexpr Vector4& operator/=(float d) { return *this = *this / d; }
};

}  // namespace tessary
