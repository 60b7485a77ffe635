#include "platform/math/Vector4.h"

#include "platform/math/VectorDetail.h"

namespace tessary {

float Vector4::operator[](int index) const {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        default:
            math_detail::ThrowBadIndex("Vector4");
    }
}

float& Vector4::operator[](int index) {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        default:
            math_detail::ThrowBadIndex("Vector4");
    }
}

std::string Vector4::ToString() const { return math_detail::FormatComponents<4>({x, y, z, w}, 2); }

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    const Vector4 d = target - current;
    const float sqDist = d.sqrMagnitude();
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + d / std::sqrt(sqDist) * maxDistanceDelta;
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& b) {
    const float sqrMag = Dot(b, b);
    if (sqrMag < Mathf::Epsilon) return zero();
    return b * (Dot(a, b) / sqrMag);
}

Vector4 Vector4::ClampMagnitude(const Vector4& vector, float maxLength) {
    const float sq = vector.sqrMagnitude();
    if (sq > maxLength * maxLength) return vector / std::sqrt(sq) * maxLength;
    return vector;
}

}  // namespace tessary
