/*
 * Implements the 3D vector operations that need trigonometry, projection or shared helpers. Slerp
 * and RotateTowards split each vector into length and unit direction, turn the direction in the
 * plane of the two vectors, then put the length back. Angles come from one atan2 routine in double
 * precision. When two directions are parallel or opposite they define no plane, so a perpendicular
 * is picked instead.
 */
#include "platform/math/Vector3.h"

#include "platform/math/VectorDetail.h"

namespace tessary {

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// A unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(const Vector3& v) {
    // Picks an axis well away from v, so the cross product cannot vanish. For v = (1, 0, 0) the
    // choice is up, giving (0, 0, 1).
    const Vector3 other = Mathf::Abs(v.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::Cross(v, other).normalized();
}

// Angle in radians between two non-zero vectors, accurate near 0 and near pi.
double AngleRadians(const Vector3& a, const Vector3& b) {
    // Widened before multiplying to limit rounding in the differences. Both atan2 arguments scale
    // with the two lengths, so the inputs need not be unit vectors.
    const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ax * bx + ay * by + az * bz);
}

// Rotates unit vector `from` by `angle` radians in the plane towards unit vector `to`.
Vector3 RotateInPlane(const Vector3& from, const Vector3& to, double angle) {
    // Removes the part of to that lies along from, which is correct only if from is unit length.
    // Almost nothing remains for parallel or opposite vectors, hence the fallback.
    Vector3 perp = to - from * Vector3::Dot(from, to);
    perp = perp.sqrMagnitude() > 1e-12f ? perp.normalized() : AnyPerpendicular(from);
    return from * static_cast<float>(std::cos(angle)) + perp * static_cast<float>(std::sin(angle));
}

}  // namespace

constexpr float Vector3::* const kVector3Components[] = {&Vector3::x, &Vector3::y, &Vector3::z};

float Vector3::operator[](int index) const {
    return math_detail::ComponentAt(*this, kVector3Components, index, "Vector3");
}

float& Vector3::operator[](int index) {
    return math_detail::ComponentAt(*this, kVector3Components, index, "Vector3");
}

std::string Vector3::ToString() const { return math_detail::FormatComponents<3>({x, y, z}, 2); }

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    const float magA = a.magnitude(), magB = b.magnitude();
    // A near-zero vector has no usable direction, so blend in a straight line; this also avoids
    // dividing by zero below.
    if (magA < kEpsilon || magB < kEpsilon) return LerpUnclamped(a, b, t);
    const Vector3 dirA = a / magA, dirB = b / magB;
    const double angle = AngleRadians(dirA, dirB);
    // Length is blended apart from direction: (2, 0, 0) to (0, 0, 4) at t = 0.5 has length 3 at 45
    // degrees, about (2.12, 0, 2.12).
    const float magnitude = magA + (magB - magA) * t;
    if (angle < 1e-7) return LerpUnclamped(dirA, dirB, t).normalized() * magnitude;
    return RotateInPlane(dirA, dirB, angle * t).normalized() * magnitude;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float sqDist = d.sqrMagnitude();
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + d / std::sqrt(sqDist) * maxDistanceDelta;
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float magA = current.magnitude(), magB = target.magnitude();
    // Without a direction on both sides only the distance limit applies.
    if (magA < kEpsilon || magB < kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
    const Vector3 dirA = current / magA, dirB = target / magB;
    const float magnitude = Mathf::MoveTowards(magA, magB, maxMagnitudeDelta);
    const double angle = AngleRadians(dirA, dirB);
    // Within reach, use the target direction itself so the turn neither overshoots nor picks up
    // rounding. A negative limit turns away from target.
    if (angle <= maxRadiansDelta) return dirB * magnitude;
    return RotateInPlane(dirA, dirB, maxRadiansDelta).normalized() * magnitude;
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal) {
    const float sqrMag = Dot(onNormal, onNormal);
    // Dividing by the squared length makes the length of onNormal irrelevant: (2, 3, 0) onto (0,
    // 2, 0) gives 6 / 4 = 1.5, so (0, 3, 0).
    if (sqrMag < Mathf::Epsilon) return zero();
    return onNormal * (Dot(vector, onNormal) / sqrMag);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
    // A near-zero normal projects to zero, so vector comes back unchanged.
    return vector - Project(vector, planeNormal);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    const double denominator = std::sqrt(static_cast<double>(from.sqrMagnitude()) * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) return 0.0f;
    return static_cast<float>(AngleRadians(from, to) * kRadToDeg);
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // The axis decides only the sign; the size is the full angle between the vectors, not the turn
    // measured around axis.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::ClampMagnitude(const Vector3& vector, float maxLength) {
    const float sq = vector.sqrMagnitude();
    if (sq > maxLength * maxLength) return vector / std::sqrt(sq) * maxLength;
    return vector;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    return math_detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    normal = normal.normalized();
    // The normal must be settled before the tangent, which is projected against it. After
    // normalized() it is either unit length or zero, so the approximate test is enough.
    if (normal == zero()) normal = forward();
    tangent = ProjectOnPlane(tangent, normal).normalized();
    // Reached when tangent was near zero or parallel to normal, leaving nothing after the
    // projection.
    if (tangent == zero()) tangent = AnyPerpendicular(normal);
}

}  // namespace tessary
