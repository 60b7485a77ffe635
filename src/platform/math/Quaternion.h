#pragma once
// Rotation quaternion (x, y, z vector part, w scalar part), Hamilton product.
//
// Conventions (left-handed space, x right, y up, z forward; degrees at the API):
//   Euler(x, y, z) = Ry(y) * Rx(x) * Rz(z): applied to a vector, first z, then x, then y.
//   Ry(a): forward -> (sin a, 0, cos a)   (yaw, turning right)
//   Rx(a): forward -> (0, -sin a, cos a)  (pitch, positive looks down)
//   Rz(a): right   -> (cos a, sin a, 0)   (roll)
//   AngleAxis(a, axis) rotates by the same rule, so AngleAxis(a, up) == Euler(0, a, 0).
// `==` is the engine rule: Dot(a, b) > 1 - 1e-6 (q and -q compare unequal even though
// they are the same rotation; Angle treats them as equal).
#include <string>

#include "platform/math/Vector3.h"

namespace tessary {

struct Quaternion {
    static constexpr float kEpsilon = 0.000001f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Component access by index 0..3 (x, y, z, w); throws std::out_of_range otherwise.
    float operator[](int index) const;
    float& operator[](int index);
    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    // Rotation from Euler angles in degrees (see the conventions above).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // Euler angles of this rotation, each in [0, 360). At the gimbal lock (pitch +-90)
    // the roll is reported as 0 and the whole turn about the vertical goes into y.
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }

    // Rotation of angle degrees about axis (normalised here); identity for a zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Angle in degrees in [0, 360] and a unit axis; identity gives 0 and (1, 0, 0).
    void ToAngleAxis(float& angle, Vector3& axis) const;
    // Rotation whose z axis is forward, x axis normalise(up x forward), y axis forward x x.
    // A zero forward gives identity; an up parallel to forward falls back to the shortest
    // rotation from (0, 0, 1) to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up()) {
        *this = LookRotation(view, up);
    }
    // Shortest rotation taking the direction of from to the direction of to.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

    static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees between the two rotations (0 for q and -q).
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Spherical interpolation along the shorter arc; the result is normalised.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shorter arc.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta (a negative delta turns away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    // Unit quaternion, or identity when the magnitude is (near) zero.
    static Quaternion Normalize(const Quaternion& q);
    void Normalize() { *this = Normalize(*this); }
    Quaternion normalized() const { return Normalize(*this); }

    constexpr bool Equals(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    // "(x, y, z, w)" with five decimals.
    std::string ToString() const;

    // Composition: (a * b) applied to v is a applied to (b applied to v).
    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates a point (the quaternion is assumed unit length).
    friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
        // v' = v + 2w (u x v) + 2 u x (u x v), with u the vector part.
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = 2.0f * Vector3::Cross(u, v);
        return v + q.w * t + Vector3::Cross(u, t);
    }
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
        return Dot(a, b) > 1.0f - kEpsilon;
    }
    friend constexpr bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
    constexpr Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
};

}  // namespace tessary
