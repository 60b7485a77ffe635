/*
 * Indexing, formatting and the length-limited operations of the 4D vector, which compare squared
 * lengths first and take a square root only when a result must be rescaled.
 */
#include "platform/math/Vector4.h"

#include "platform/math/VectorDetail.h"

namespace tessary {

constexpr float Vector4::* const kVector4Components[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};

float Vector4::operator[](int index) const {
    return math_detail::ComponentAt(*this, kVector4Components, index, "Vector4");
}

float& Vector4::operator[](int index) {
    return math_detail::ComponentAt(*this, kVector4Components, index, "Vector4");
}

std::string Vector4::ToString() const { return math_detail::FormatComponents<4>({x, y, z, w}, 2); }

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    const Vector4 d = target - current;
    const float sqDist = d.sqrMagnitude();
    // The zero test avoids 0/0 when both points coincide. From the origin towards (10, 0, 0, 0), a
    // delta of 3 gives (3, 0, 0, 0) and a delta of 12 gives the target itself.
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + d / std::sqrt(sqDist) * maxDistanceDelta;
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& b) {
    const float sqrMag = Dot(b, b);
    // A near-zero b has no usable direction, and the division below would blow up.
    if (sqrMag < Mathf::Epsilon) return zero();
    return b * (Dot(a, b) / sqrMag);
}

Vector4 Vector4::ClampMagnitude(const Vector4& vector, float maxLength) {
    const float sq = vector.sqrMagnitude();
    if (sq > maxLength * maxLength) return vector / std::sqrt(sq) * maxLength;
    return vector;
}

}  // namespace tessary
