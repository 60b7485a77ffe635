/*
 * Supplies the 2D vector operations too long for the header: indexing, formatting, stepping,
 * angles, length limits and smoothing. Indexing, text and smoothing go through math_detail helpers
 * that the 3D vector calls too, while the rest works directly on the components. No call keeps
 * state of its own.
 */
#include "platform/math/Vector2.h"

#include "platform/math/VectorDetail.h"

namespace tessary {

// Position in this table is the public index, so x must stay first and y second.
constexpr float Vector2::* const kVector2Components[] = {&Vector2::x, &Vector2::y};

float Vector2::operator[](int index) const {
    return math_detail::ComponentAt(*this, kVector2Components, index, "Vector2");
}

float& Vector2::operator[](int index) {
    return math_detail::ComponentAt(*this, kVector2Components, index, "Vector2");
}

std::string Vector2::ToString() const { return math_detail::FormatComponents<2>({x, y}, 2); }

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    const Vector2 d = target - current;
    const float sqDist = d.sqrMagnitude();
    // Equal points return here, before the division by distance below. A negative delta skips the
    // snap and moves away from target.
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + d / std::sqrt(sqDist) * maxDistanceDelta;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    // Product of both lengths, used only as the zero guard; atan2 needs no division by it.
    const double denominator = std::sqrt(static_cast<double>(from.sqrMagnitude()) * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) return 0.0f;
    // atan2 of cross and dot keeps small angles accurate where acos of the dot would not.
    const double cross = static_cast<double>(from.x) * to.y - static_cast<double>(from.y) * to.x;
    const double dot = static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y;
    return static_cast<float>(std::atan2(std::abs(cross), dot) * (180.0 / 3.14159265358979323846));
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    const float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
}

Vector2 Vector2::ClampMagnitude(const Vector2& vector, float maxLength) {
    const float sq = vector.sqrMagnitude();
    // (3, 4) limited to 2: 25 > 4, so the result is (0.6, 0.8) * 2 = (1.2, 1.6).
    if (sq > maxLength * maxLength) return vector / std::sqrt(sq) * maxLength;
    return vector;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    return math_detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace tessary
