#pragma once
// A half line: origin and a unit direction (normalised on construction and when set).
#include <string>

#include "platform/math/Vector3.h"

namespace tessary {

class Ray {
public:
    constexpr Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction)
        : origin_(origin), direction_(direction.normalized()) {}

    constexpr const Vector3& origin() const { return origin_; }
    constexpr const Vector3& direction() const { return direction_; }
    constexpr void SetOrigin(const Vector3& origin) { origin_ = origin; }
    void SetDirection(const Vector3& direction) { direction_ = direction.normalized(); }

    constexpr Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }
    // "Origin: (x, y, z), Dir: (x, y, z)".
    std::string ToString() const;

private:
    Vector3 origin_;
    Vector3 direction_ = Vector3::forward();
};

}  // namespace tessary
