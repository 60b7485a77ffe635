/*
 * Implements rotations as quaternions: conversion to and from matrices, Euler angles and
 * axis-angle form, building from directions, and interpolation. Public methods mostly widen their
 * input to a double quaternion, normalise it, compute, and round back to float at the end. The
 * matrix conversions are shared with the matrix code and also carry eulerAngles and LookRotation
 * here. Degenerate input such as a zero axis or zero direction generally yields the identity
 * rotation.
 */
#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "platform/math/RotationDetail.h"
#include "platform/math/VectorDetail.h"

namespace tessary {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// Rotations are computed in double and rounded once to float.
struct DQuat {
    double x, y, z, w;
};

DQuat ToD(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

Quaternion ToF(const DQuat& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

// Hamilton product, where order matters: the result turns by b first and then by a.
DQuat Mul(const DQuat& a, const DQuat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

double DDot(const DQuat& a, const DQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

DQuat NormalizeD(const DQuat& q) {
    const double mag = std::sqrt(DDot(q, q));
    // A quaternion with practically no length has no direction to keep, so it becomes the
    // identity.
    if (mag < 1e-30) return {0, 0, 0, 1};
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

// The axis must already have unit length, since it isn't normalised here. The half angle enters:
// 90 degrees about y gives (0, 0.7071, 0, 0.7071).
DQuat AxisAngleD(double ax, double ay, double az, double radians) {
    const double s = std::sin(radians * 0.5), c = std::cos(radians * 0.5);
    return {ax * s, ay * s, az * s, c};
}

// Degrees wrapped into [0, 360); a value that rounds to 360 in float becomes 0.
float WrapDegrees(double degrees) {
    double a = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 and is lifted to 270 here. A tiny
    // negative value lands just under 360 and can round up to it as a float, hence the last test.
    if (a < 0.0) a += 360.0;
    const float f = static_cast<float>(a);
    return f >= 360.0f ? 0.0f : f;
}

Vector3 AnyPerpendicular(const Vector3& v) {
    // Crossing with a nearly parallel vector would give almost nothing to normalise. For a unit v,
    // an x of 0.9 or more leaves little for y, so up is then the better partner.
    const Vector3 other = Mathf::Abs(v.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::Cross(v, other).normalized();
}

}  // namespace

namespace math_detail {

// Expects a pure rotation indexed as row, column. The branches choose a component that is large
// enough to divide by, and s is four times that component. A half turn about x has the diagonal 1,
// -1, -1 and trace -1, so the second branch gets s = 4 and returns (1, 0, 0, 0).
Quaternion QuaternionFromMatrix(const double (&m)[3][3]) {
    const double trace = m[0][0] + m[1][1] + m[2][2];
    DQuat q{};
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25 * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
        q = {0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
        q = {(m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s, (m[1][0] - m[0][1]) / s};
    }
    return ToF(NormalizeD(q));
}

void MatrixFromQuaternion(const Quaternion& qf, double (&m)[3][3]) {
    // Normalising first means a quaternion of any length gives a matrix without scale, and a zero
    // one gives the identity matrix.
    const DQuat q = NormalizeD(ToD(qf));
    const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m[0][0] = 1 - 2 * (yy + zz);
    m[0][1] = 2 * (xy - wz);
    m[0][2] = 2 * (xz + wy);
    m[1][0] = 2 * (xy + wz);
    m[1][1] = 1 - 2 * (xx + zz);
    m[1][2] = 2 * (yz - wx);
    m[2][0] = 2 * (xz - wy);
    m[2][1] = 2 * (yz + wx);
    m[2][2] = 1 - 2 * (xx + yy);
}

}  // namespace math_detail

// The order fixes the meaning of an index: 0 to 3 are x, y, z, w.
constexpr float Quaternion::* const kQuaternionComponents[] = {&Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w};

float Quaternion::operator[](int index) const {
    return math_detail::ComponentAt(*this, kQuaternionComponents, index, "Quaternion");
}

float& Quaternion::operator[](int index) {
    return math_detail::ComponentAt(*this, kQuaternionComponents, index, "Quaternion");
}

std::string Quaternion::ToString() const { return math_detail::FormatComponents<4>({x, y, z, w}, 5); }

Quaternion Quaternion::Euler(float x, float y, float z) {
    const DQuat qy = AxisAngleD(0, 1, 0, y * kDegToRad);
    const DQuat qx = AxisAngleD(1, 0, 0, x * kDegToRad);
    const DQuat qz = AxisAngleD(0, 0, 1, z * kDegToRad);
    // Applies z first, then x, then y. eulerAngles undoes exactly this order, so the two must
    // change together.
    return ToF(Mul(Mul(qy, qx), qz));
}

// With R = Ry(y) Rx(x) Rz(z) the matrix has m12 = -sin x, (m02, m22) = cos x (sin y, cos y).
// x comes from atan2 (accurate near +-90), y from the third column, and z from what is
// left after undoing Ry and Rx, so the three angles always reproduce R even close to the
// gimbal lock. At the lock itself (cos x ~ 0) y and z turn about the same axis; roll is
// then reported as 0.
Vector3 Quaternion::eulerAngles() const {
    double m[3][3];
    math_detail::MatrixFromQuaternion(*this, m);
    // The root is never negative, which keeps pitch within 90 degrees of level. A pitch of 100
    // therefore comes back as 80, with y and z both turned by 180: the same rotation in other
    // angles.
    const double cosX = std::sqrt(m[0][2] * m[0][2] + m[2][2] * m[2][2]);
    const double sinX = -m[1][2];
    const double ex = std::atan2(sinX, cosX);
    double ey = 0.0, ez = 0.0;
    // So close to the lock, m02 and m22 are mostly rounding noise, so yaw is read from the first
    // row instead. Euler(90, 30, 10) comes back as about (90, 20, 0).
    if (cosX < 1e-6) {
        // x = +90: m00 = cos(y - z), m01 = sin(y - z); x = -90: m00 = cos(y + z), m01 = -sin(y + z).
        ey = sinX > 0.0 ? std::atan2(m[0][1], m[0][0]) : std::atan2(-m[0][1], m[0][0]);
        ez = 0.0;
    } else {
        ey = std::atan2(m[0][2], m[2][2]);
        const double cy = std::cos(ey), sy = std::sin(ey), cx = std::cos(ex), sx = std::sin(ex);
        // First column of Rx(-x) Ry(-y) R = (cos z, sin z, 0).
        const double vx = cy * m[0][0] - sy * m[2][0];
        const double vy = cx * m[1][0] + sx * (sy * m[0][0] + cy * m[2][0]);
        ez = std::atan2(vy, vx);
    }
    return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    const double ax = axis.x, ay = axis.y, az = axis.z;
    // The axis may have any length, as it is divided out below. One that is nearly zero gives the
    // identity.
    const double mag = std::sqrt(ax * ax + ay * ay + az * az);
    if (mag < 1e-12) return identity();
    return ToF(AxisAngleD(ax / mag, ay / mag, az / mag, angle * kDegToRad));
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const DQuat q = NormalizeD(ToD(*this));
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // Without a turn every axis is equally right, so x is reported with an angle of 0 rather than
    // dividing by s.
    if (s < 1e-12) {
        angle = 0.0f;
        axis = Vector3::right();
        return;
    }
    // The sign of w is kept, so the angle can exceed 180: with s at 0.7071 and w at -0.7071 it is
    // 270 degrees.
    angle = static_cast<float>(2.0 * std::atan2(s, q.w) * kRadToDeg);
    axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 right = Vector3::Cross(up, f);
    // When up is zero or parallel to the view direction, the cross product can't supply a right
    // vector, so the shortest turn from the forward axis is used and roll is left to it.
    if (right.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    right.Normalize();
    // Both factors are unit length and perpendicular, so this needs no normalising. The given up
    // is only a hint, replaced by the nearest direction at right angles to f.
    const Vector3 newUp = Vector3::Cross(f, right);
    // The columns are where the x, y and z axes end up, so the z axis points along f.
    const double m[3][3] = {{right.x, newUp.x, f.x}, {right.y, newUp.y, f.y}, {right.z, newUp.z, f.z}};
    return math_detail::QuaternionFromMatrix(m);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    const double d =
        static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
    // For opposite vectors the cross product and 1 + d both vanish, leaving nothing to normalise.
    // Any perpendicular axis will do for a half turn, whose w is cos 90 degrees, or 0.
    if (d < -1.0 + 1e-7) {
        const Vector3 axis = AnyPerpendicular(a);
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Half-way quaternion: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
    const DQuat q{static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y,
                  static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z,
                  static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x, 1.0 + d};
    return ToF(NormalizeD(q));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Relative rotation r = conj(a) * b; its angle is 2 atan2(|r.xyz|, |r.w|).
    const DQuat na = NormalizeD(ToD(a)), nb = NormalizeD(ToD(b));
    const DQuat r = Mul({-na.x, -na.y, -na.z, na.w}, nb);
    const double s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // q and -q are the same rotation, so the absolute w picks the smaller angle, from 0 to 180.
    // atan2 stays accurate for tiny angles, where an arc cosine loses digits.
    return static_cast<float>(2.0 * std::atan2(s, std::abs(r.w)) * kRadToDeg);
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const DQuat qa = NormalizeD(ToD(a));
    DQuat qb = NormalizeD(ToD(b));
    double d = DDot(qa, qb);
    // Negating one end leaves its rotation unchanged but makes the path take the shorter way
    // round.
    if (d < 0.0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    double wa = 1.0 - t, wb = t;
    // For nearly equal rotations sin(theta) approaches 0, so the plain linear weights stay in
    // place. Otherwise, for ends 90 degrees apart, theta is 45 degrees and t = 0.5 gives both
    // weights 0.5412.
    if (d < 1.0 - 1e-9) {
        const double theta = std::acos(std::min(d, 1.0));
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return ToF(NormalizeD(
        {wa * qa.x + wb * qb.x, wa * qa.y + wb * qb.y, wa * qa.z + wb * qb.z, wa * qa.w + wb * qb.w}));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const DQuat qa = ToD(a);
    DQuat qb = ToD(b);
    // The inputs aren't normalised here, so a longer quaternion pulls the blend towards itself.
    // Only the result is brought to unit length.
    if (DDot(qa, qb) < 0.0) qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    const double u = 1.0 - t;
    return ToF(
        NormalizeD({u * qa.x + t * qb.x, u * qa.y + t * qb.y, u * qa.z + t * qb.z, u * qa.w + t * qb.w}));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Avoids dividing by zero below when the two already match.
    if (angle == 0.0f) return to;
    // The cap at 1 stops the step from passing the target. At 90 degrees apart, a limit of 30
    // gives t = 1/3, while a negative limit turns away from it.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const double mag = std::sqrt(DDot(ToD(q), ToD(q)));
    // The cutoff here is Mathf::Epsilon, not the 1e-30 of NormalizeD, so the two can differ on
    // extremely short input.
    if (mag < static_cast<double>(Mathf::Epsilon)) return identity();
    return ToF({q.x / mag, q.y / mag, q.z / mag, q.w / mag});
}

}  // namespace tessary
