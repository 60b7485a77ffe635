#pragma once
// Tolerance checks for the math tests: report the values on failure.
#include <gtest/gtest.h>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace tessary::test {

inline ::testing::AssertionResult VecNear(const Vector3& a, const Vector3& b, float tolerance) {
    if (Vector3::Distance(a, b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a.ToString() << " vs " << b.ToString() << " (" << Vector3::Distance(a, b) << " apart)";
}

// Same rotation (q and -q are the same), within tolerance degrees.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float degrees) {
    const float angle = Quaternion::Angle(a, b);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a.ToString() << " vs " << b.ToString() << " (" << angle << " degrees apart)";
}

// Angles equal modulo 360.
inline ::testing::AssertionResult SameAngle(float a, float b, float tolerance) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    d = std::min(d, 360.0f - d);
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

}  // namespace tessary::test
