/*
 * Tests quaternion rotations against independent references: sines and cosines, hand-written
 * rotation matrices and rotated basis vectors. Euler angles are degrees applied as roll about z,
 * then pitch about x, then yaw about y, and positive pitch tips forward downwards. Since q and -q,
 * and also different angle triples, can describe the same rotation, results are mostly compared by
 * rotation and not by component. The conversion back to angles gets the closest attention, above
 * all at a pitch of 90 degrees, where yaw and roll can no longer be told apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/math/MathTestUtil.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"

namespace tessary {
namespace {

using test::SameAngle;
using test::SameRotation;
using test::VecNear;

float Rad(float degrees) { return degrees * Mathf::Deg2Rad; }

// Shared by the basis-vector and AngleAxis tests. The list includes zero, a half turn, negative
// angles and angles beyond 180, where half-angle terms change sign.
const float kAngles[] = {0.0f, 15.0f, 30.0f, 45.0f, 90.0f, 135.0f, 180.0f, 250.0f, -30.0f, -90.0f, 359.0f};

TEST(MathQuaternion, SingleAxisRotationsOnBasisVectors) {
    for (float a : kAngles) {
        const float s = std::sin(Rad(a)), c = std::cos(Rad(a));
        // At 90 degrees this takes forward to right. The next two lines fix the other signs: pitch
        // 90 takes forward to down, and roll 90 takes right to up.
        EXPECT_TRUE(VecNear(Quaternion::Euler(0, a, 0) * Vector3::forward(), Vector3(s, 0, c), 1e-6f)) << a;
        EXPECT_TRUE(VecNear(Quaternion::Euler(a, 0, 0) * Vector3::forward(), Vector3(0, -s, c), 1e-6f)) << a;
        EXPECT_TRUE(VecNear(Quaternion::Euler(0, 0, a) * Vector3::right(), Vector3(c, s, 0), 1e-6f)) << a;
        // The axis of each rotation stays fixed.
        EXPECT_TRUE(VecNear(Quaternion::Euler(0, a, 0) * Vector3::up(), Vector3::up(), 1e-6f));
        EXPECT_TRUE(VecNear(Quaternion::Euler(a, 0, 0) * Vector3::right(), Vector3::right(), 1e-6f));
        EXPECT_TRUE(VecNear(Quaternion::Euler(0, 0, a) * Vector3::forward(), Vector3::forward(), 1e-6f));
    }
}

// Rotation matrices written out independently of the quaternion code.
Matrix4x4 RyM(float a) {
    // The braces list columns, and a column is the image of one axis: here the third one, (s, 0,
    // c), is where forward goes.
    const float s = std::sin(Rad(a)), c = std::cos(Rad(a));
    return {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}};
}
// Forward goes to (0, -s, c), so a positive angle tips it downwards.
Matrix4x4 RxM(float a) {
    const float s = std::sin(Rad(a)), c = std::cos(Rad(a));
    return {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}};
}
// Right goes to (c, s, 0), so a positive angle lifts it towards up.
Matrix4x4 RzM(float a) {
    const float s = std::sin(Rad(a)), c = std::cos(Rad(a));
    return {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

TEST(MathQuaternion, EulerAppliesZThenXThenY) {
    const Vector3 probes[] = {Vector3::forward(), Vector3::right(), Vector3::up(), Vector3(1, 2, 3)};
    // Pitches past 90 and of exactly 90 are fine here, because building a rotation from angles is
    // unambiguous; only the way back is not.
    const Vector3 triples[] = {{30, 60, 90}, {-45, 10, 170}, {80, 200, -35}, {120, 45, 10}, {90, 30, 20}};
    for (const Vector3& e : triples) {
        const Quaternion q = Quaternion::Euler(e);
        // The rightmost matrix acts first, so this product reads roll, pitch, yaw.
        const Matrix4x4 expected = RyM(e.y) * RxM(e.x) * RzM(e.z);
        for (const Vector3& p : probes) {
            EXPECT_TRUE(VecNear(q * p, expected.MultiplyVector(p), 1e-5f)) << e.ToString();
            // A third route applies the three single-axis quaternions one after another, which
            // also ties their composition to the same order.
            const Vector3 stepwise = Quaternion::Euler(0, e.y, 0) *
                                     (Quaternion::Euler(e.x, 0, 0) * (Quaternion::Euler(0, 0, e.z) * p));
            EXPECT_TRUE(VecNear(q * p, stepwise, 1e-5f)) << e.ToString();
        }
    }
}

TEST(MathQuaternion, EulerAnglesRoundTrip) {
    int checked = 0;
    // The steps 22.5, 45 and 30 are exact in binary, so adding them up builds no error and the
    // loops hit both end points and a pitch of exactly 90.
    for (float x = -180.0f; x <= 180.0f; x += 22.5f) {
        for (float y = -360.0f; y <= 360.0f; y += 45.0f) {
            for (float z = -180.0f; z <= 180.0f; z += 30.0f) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                const Vector3 e = q.eulerAngles();
                // Returned angles lie in [0, 360), so -45 comes back as 315.
                for (float c : {e.x, e.y, e.z}) {
                    ASSERT_GE(c, 0.0f);
                    ASSERT_LT(c, 360.0f);
                }
                // The angles may differ from the input: (180, 0, 0) is the same rotation as (0,
                // 180, 180). Comparing rotations accepts both.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-3f)) << x << " " << y << " " << z;
                // Away from the lock and with pitch in (-90, 90) the angles themselves come back.
                if (std::abs(x) < 90.0f) {
                    // The comparison is modulo 360 because the inputs include negative angles and
                    // whole turns.
                    ASSERT_TRUE(SameAngle(e.x, x, 1e-3f)) << x << " " << y << " " << z;
                    ASSERT_TRUE(SameAngle(e.y, y, 1e-3f)) << x << " " << y << " " << z;
                    ASSERT_TRUE(SameAngle(e.z, z, 1e-3f)) << x << " " << y << " " << z;
                }
                ++checked;
            }
        }
    }
    // Guards against loops that silently run too few cases; the grid has 17 * 17 * 13 = 3757 of
    // them.
    EXPECT_GT(checked, 1000);
}

// At the lock the roll is reported as 0 and yaw takes the whole turn. For (90, 30, 20) that is 30
// - 20 = 10, for (-90, 30, 20) it is 30 + 20 = 50 with pitch 270, and for (90, 0, 90) it is -90,
// given as 270.
TEST(MathQuaternion, EulerAnglesAtTheGimbalLock) {
    struct Case {
        Vector3 in, out;
    };
    // At pitch +90, yaw and roll turn about the same axis: only y - z matters; at -90, y + z.
    const Case cases[] = {
        {{90, 30, 20}, {90, 10, 0}},   {{90, 0, 0}, {90, 0, 0}},        {{90, 45, 0}, {90, 45, 0}},
        {{-90, 30, 20}, {270, 50, 0}}, {{270, 10, 300}, {270, 310, 0}}, {{90, 0, 90}, {90, 270, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        EXPECT_TRUE(SameAngle(e.x, c.out.x, 1e-3f)) << c.in.ToString() << " -> " << e.ToString();
        EXPECT_TRUE(SameAngle(e.y, c.out.y, 1e-2f)) << c.in.ToString() << " -> " << e.ToString();
        EXPECT_EQ(e.z, 0.0f) << c.in.ToString() << " -> " << e.ToString();
    }
    // Just off the lock the result still reproduces the rotation.
    for (float x : {89.99f, 89.999f, 90.001f, -89.995f}) {
        // So near the lock a tiny error can move yaw and roll a long way in opposite senses, so
        // the rotation is compared and not the angles.
        const Quaternion q = Quaternion::Euler(x, 40, 15);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 2e-3f)) << x;
    }
}

TEST(MathQuaternion, EulerAnglesOfIdentityAreExactZeros) {
    const Vector3 e = Quaternion::identity().eulerAngles();
    EXPECT_TRUE(e.Equals(Vector3::zero()));
    // A half angle of 180 degrees gives w close to -1 and a tiny y, not the clean identity. The
    // yaw may land just above 0 or just below 360, but must not be 360 itself.
    const Vector3 full = Quaternion::Euler(0, 360, 0).eulerAngles();
    EXPECT_TRUE(SameAngle(full.y, 0.0f, 1e-4f));
    EXPECT_LT(full.y, 360.0f);
}

TEST(MathQuaternion, AngleAxisMatchesEuler) {
    for (float a : kAngles) {
        EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(a, Vector3::up()), Quaternion::Euler(0, a, 0), 1e-3f))
            << a;
        EXPECT_TRUE(
            SameRotation(Quaternion::AngleAxis(a, Vector3::right()), Quaternion::Euler(a, 0, 0), 1e-3f));
        EXPECT_TRUE(
            SameRotation(Quaternion::AngleAxis(a, Vector3::forward()), Quaternion::Euler(0, 0, a), 1e-3f));
    }
    // The axis is normalised; a zero axis gives identity.
    EXPECT_TRUE(
        SameRotation(Quaternion::AngleAxis(90, Vector3(0, 5, 0)), Quaternion::Euler(0, 90, 0), 1e-3f));
    EXPECT_TRUE(Quaternion::AngleAxis(90, Vector3::zero()).Equals(Quaternion::identity()));
}

TEST(MathQuaternion, ToAngleAxisRoundTrip) {
    const Vector3 axis = Vector3(1, 2, -3).normalized();
    float angle = 0;
    Vector3 outAxis;
    Quaternion::AngleAxis(70, axis).ToAngleAxis(angle, outAxis);
    EXPECT_NEAR(angle, 70.0f, 1e-4f);
    EXPECT_TRUE(VecNear(outAxis, axis, 1e-5f));
    // A negative angle is reported as the positive one about the opposite axis.
    Quaternion::AngleAxis(-70, axis).ToAngleAxis(angle, outAxis);
    EXPECT_NEAR(angle, 70.0f, 1e-4f);
    EXPECT_TRUE(VecNear(outAxis, -axis, 1e-5f));
    // Identity has no axis of its own, so the angle is 0 and the axis falls back to right.
    Quaternion::identity().ToAngleAxis(angle, outAxis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(outAxis.Equals(Vector3::right()));
}

TEST(MathQuaternion, LookRotationAxes) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0), 1e-3f));
    // Looking straight down is parallel to the world's up axis, so forward is passed as the up
    // hint to settle the roll.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down(), Vector3::forward()),
                             Quaternion::Euler(90, 0, 0), 1e-3f));
    // The directions have different lengths, and the set includes a steep descent and a straight
    // look backwards, which needs a half turn.
    const Vector3 dirs[] = {{1, 0, 1}, {-3, 2, 1}, {0.2f, -5, 1}, {-1, -1, -1}, {0, 0, -7}};
    for (const Vector3& d : dirs) {
        const Quaternion q = Quaternion::LookRotation(d);
        const Vector3 f = d.normalized();
        EXPECT_TRUE(VecNear(q * Vector3::forward(), f, 1e-5f)) << d.ToString();
        // Right is up cross forward: for forward (0, 0, 1) that is (1, 0, 0). Together with the
        // check above this fixes the whole orientation, not just the viewing direction.
        EXPECT_TRUE(VecNear(q * Vector3::right(), Vector3::Cross(Vector3::up(), f).normalized(), 1e-5f));
        EXPECT_GT((q * Vector3::up()).y, 0.0f);  // stays upright
        // Yaw of a direction is atan2(d.x, d.z).
        EXPECT_TRUE(SameAngle(q.eulerAngles().y, std::atan2(d.x, d.z) * Mathf::Rad2Deg, 1e-3f))
            << d.ToString();
    }
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()).Equals(Quaternion::identity()));
    // Up parallel to forward still looks the right way.
    EXPECT_TRUE(VecNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up(), 1e-5f));
}

TEST(MathQuaternion, FromToRotation) {
    // The fourth and fifth pairs point in opposite directions, where infinitely many axes would do
    // and a cross product gives none. The last pair is parallel. Lengths differ because only
    // direction should count.
    const Vector3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}},  {{0, 0, 2}, {1, 1, 0}},   {{1, 2, 3}, {-3, 0, 1}},
                                {{0, 0, 1}, {0, 0, -1}}, {{1, 1, 0}, {-2, -2, 0}}, {{0, 1, 0}, {0, 3, 0}}};
    for (const auto& p : pairs) {
        const Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        EXPECT_TRUE(VecNear(q * p[0].normalized(), p[1].normalized(), 1e-5f))
            << p[0].ToString() << " -> " << p[1].ToString();
        // Equal angles prove that the rotation is the shortest one, with no extra twist about the
        // target.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(p[0], p[1]), 1e-3f);
    }
}

TEST(MathQuaternion, CompositionAndInverse) {
    const Quaternion a = Quaternion::Euler(10, 70, -20), b = Quaternion::Euler(-50, 5, 120);
    const Vector3 v(1, -2, 3);
    // In a product the right factor acts first, as with matrices.
    EXPECT_TRUE(VecNear((a * b) * v, a * (b * v), 1e-5f));
    EXPECT_TRUE(VecNear(Quaternion::Inverse(a) * (a * v), v, 1e-5f));
    EXPECT_TRUE(SameRotation(a * Quaternion::Inverse(a), Quaternion::identity(), 1e-3f));
    EXPECT_TRUE(Quaternion::identity() * a == a);
    EXPECT_FALSE(a == b);
}

TEST(MathQuaternion, AngleAndEquality) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 100, 0)), 90.0f, 1e-3f);
    const Quaternion q = Quaternion::Euler(20, 30, 40);
    // Negating all four components leaves the rotation unchanged but turns the dot product from 1
    // to -1. Angle must ignore that sign, while == does not.
    const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    EXPECT_NEAR(Quaternion::Angle(q, negated), 0.0f, 1e-3f);
    EXPECT_FALSE(q == negated);  // the engine's dot rule
    // The cosine of half this angle differs from 1 by about 4e-9, less than a float can hold, so
    // an arc cosine of a float dot product would return 0.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 0.01f, 0)), 0.01f, 1e-4f);
}

TEST(MathQuaternion, SlerpLerpAndRotateTowards) {
    const Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0), 1e-3f));
    // Halfway, normalised linear blending meets the spherical result by symmetry; at other
    // fractions the two would differ slightly.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f));
    // Shorter arc: -b is the same rotation.
    const Quaternion nb(-b.x, -b.y, -b.z, -b.w);
    // Without a sign flip the blend would take the long way round and be at -135 degrees halfway
    // instead of 45.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, nb, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f));
    // From 350 to 10 the short way crosses 0, so the midpoint is identity and not 180.
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 0.5f),
                     Quaternion::identity(), 1e-3f));
    // The step is in degrees, and one larger than the remaining 90 stops at the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 300), b, 1e-3f));
}

TEST(MathQuaternion, NormalizeAndIndexing) {
    // The length is sqrt(8), so both components become 2 / sqrt(8) = sqrt(0.5), a yaw of 90
    // degrees. A zero quaternion has no direction to keep and becomes identity.
    const Quaternion q = Quaternion::Normalize(Quaternion(0, 2, 0, 2));
    EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    EXPECT_TRUE(Quaternion::Normalize(Quaternion(0, 0, 0, 0)).Equals(Quaternion::identity()));
    Quaternion r;
    // Components are indexed x, y, z, w from 0, so 4 is the first index out of range.
    r[2] = 3.0f;
    EXPECT_EQ(r.z, 3.0f);
    EXPECT_THROW(r[4], std::out_of_range);
}

}  // namespace
}  // namespace tessary
