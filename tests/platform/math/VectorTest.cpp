/*
 * Unit tests for the two-, three- and four-component float vectors, from arithmetic and geometry
 * through to frame-stepped smoothing and text. Each case builds its own values and shares no
 * state, so the cases can run in any order. The choice of check matters: Equals compares exactly
 * and suits results that floats can represent, while == and VecNear allow a tolerance where
 * division, roots or trigonometry round. Expected values are small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/math/MathTestUtil.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace tessary {
namespace {

using test::VecNear;

TEST(MathVector, EqualityIsWithinOneHundredThousandth) {
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1.000005f, 2, 3));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1.00002f, 2, 3));
    // The same pair passes == above, so Equals must not take over its tolerance: the exact checks
    // below would then accept small errors.
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(Vector3(1.000005f, 2, 3)));
    EXPECT_TRUE(Vector2(1, 2) != Vector2(1, 2.0001f));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2.000001f));
    EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.000005f));
    EXPECT_FALSE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.0001f));
}

TEST(MathVector, ArithmeticAndConversions) {
    constexpr Vector3 a(1, 2, 3), b(4, -5, 6);
    // static_assert keeps these operators usable in constant expressions; a wrong result stops the
    // build instead of failing a test run.
    static_assert((a + b).Equals(Vector3(5, -3, 9)));
    static_assert((a - b).Equals(Vector3(-3, 7, -3)));
    static_assert((2.0f * a).Equals(Vector3(2, 4, 6)));
    static_assert((a / 2.0f).Equals(Vector3(0.5f, 1, 1.5f)));
    static_assert((-a).Equals(Vector3(-1, -2, -3)));
    static_assert((Vector2(2, 3) * Vector2(4, 5)).Equals(Vector2(8, 15)));
    // Copy initialization compiles only while the conversion is implicit. Widening fills the new
    // component with 0, and narrowing drops the last one.
    const Vector3 fromV2 = Vector2(7, 8);
    EXPECT_TRUE(fromV2.Equals(Vector3(7, 8, 0)));
    const Vector2 fromV3 = Vector3(7, 8, 9);
    EXPECT_TRUE(fromV3.Equals(Vector2(7, 8)));
    const Vector4 fromV3to4 = Vector3(1, 2, 3);
    EXPECT_TRUE(fromV3to4.Equals(Vector4(1, 2, 3, 0)));
    EXPECT_TRUE(static_cast<Vector3>(Vector4(1, 2, 3, 4)).Equals(Vector3(1, 2, 3)));
    Vector3 c = a;
    // (1, 2, 3) + (4, -5, 6) is (5, -3, 9), which doubles to (10, -6, 18).
    c += b;
    c *= 2.0f;
    EXPECT_TRUE(c.Equals(Vector3(10, -6, 18)));
}

TEST(MathVector, IndexingChecksRange) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[2], 3.0f);
    v[1] = 5.0f;
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_THROW(v[3], std::out_of_range);
    // A negative index must throw as well, not just one past the end.
    EXPECT_THROW(Vector2()[-1], std::out_of_range);
    EXPECT_THROW(Vector4()[4], std::out_of_range);
}

TEST(MathVector, BasisAndCrossFollowLeftHandedAxes) {
    // The three products are the cyclic order of one basis. Swapping the operands of a cross
    // product flips its sign, so a changed order or handedness fails here.
    EXPECT_TRUE(Vector3::Cross(Vector3::up(), Vector3::forward()).Equals(Vector3::right()));
    EXPECT_TRUE(Vector3::Cross(Vector3::forward(), Vector3::right()).Equals(Vector3::up()));
    EXPECT_TRUE(Vector3::Cross(Vector3::right(), Vector3::up()).Equals(Vector3::forward()));
    EXPECT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, 5, 6)), 32.0f);
}

TEST(MathVector, NormalizeMagnitudeAndClamp) {
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).magnitude(), 13.0f);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).sqrMagnitude(), 169.0f);
    EXPECT_TRUE(VecNear(Vector3(0, 3, 4).normalized(), Vector3(0, 0.6f, 0.8f), 1e-6f));
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().Equals(Vector3::zero()));  // below 1e-5: zero
    EXPECT_TRUE(Vector2(1e-6f, 0).normalized().Equals(Vector2::zero()));
    // Normalize changes the vector in place, whereas normalized() returns a result.
    Vector2 v(0, -2);
    v.Normalize();
    EXPECT_TRUE(v.Equals(Vector2(0, -1)));
    EXPECT_TRUE(VecNear(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2), 1e-6f));
    // A vector already within the limit comes back exactly as it was, with no rescaling to round
    // it.
    EXPECT_TRUE(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2).Equals(Vector3(0, 1, 0)));
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(MathVector, ProjectionAndReflection) {
    // The target need not be unit length: dot 15 over squared length 25 gives 0.6, and 0.6 * (0,
    // 5, 0) is (0, 3, 0).
    EXPECT_TRUE(VecNear(Vector3::Project(Vector3(2, 3, 4), Vector3(0, 5, 0)), Vector3(0, 3, 0), 1e-6f));
    EXPECT_TRUE(
        VecNear(Vector3::ProjectOnPlane(Vector3(2, 3, 4), Vector3(0, 5, 0)), Vector3(2, 0, 4), 1e-6f));
    // A zero target has squared length 0, so the result must be zero rather than a division by it.
    EXPECT_TRUE(Vector3::Project(Vector3(2, 3, 4), Vector3::zero()).Equals(Vector3::zero()));
    EXPECT_TRUE(VecNear(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0), 1e-6f));
    EXPECT_TRUE(Vector2::Reflect(Vector2(1, -1), Vector2::up()) == Vector2(1, 1));
    EXPECT_TRUE(Vector2::Perpendicular(Vector2::right()).Equals(Vector2::up()));
    Vector3 n(0, 2, 0), t(1, 1, 0);
    // Both arguments are rewritten: n becomes unit length first, then t loses its part along n,
    // (1, 1, 0) - (0, 1, 0) = (1, 0, 0).
    Vector3::OrthoNormalize(n, t);
    EXPECT_TRUE(VecNear(n, Vector3::up(), 1e-6f));
    EXPECT_TRUE(VecNear(t, Vector3::right(), 1e-6f));
}

TEST(MathVector, AnglesAndSigns) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3(1, 0, 1)), 45.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3::back()), 180.0f);
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 0.0f);
    // The cosine of so small an angle, about 1 - 5e-9, rounds to 1 in a float, so taking the arc
    // cosine of a float dot product would give 0 here.
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 1e-4f, 0)), 1e-4f * Mathf::Rad2Deg, 1e-7f);

    // 2D: counter-clockwise is positive.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f);
    // (-1, -1) lies 225 degrees counter-clockwise from right; the shorter way is 135 clockwise,
    // hence the minus sign.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2(-1, -1)), -135.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right(), Vector2(-1, -1)), 135.0f);
    // 3D: the sign follows the axis; forward -> right turns positively about up.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f);
}

TEST(MathVector, LerpMoveTowardsAndMinMax) {
    EXPECT_TRUE(Vector3::Lerp(Vector3::zero(), Vector3(2, 4, 6), 0.5f).Equals(Vector3(1, 2, 3)));
    // Lerp clamps its factor to 0..1, so 3 lands on the end point; LerpUnclamped carries on past
    // the ends.
    EXPECT_TRUE(Vector3::Lerp(Vector3::zero(), Vector3(2, 4, 6), 3.0f).Equals(Vector3(2, 4, 6)));
    EXPECT_TRUE(Vector3::LerpUnclamped(Vector3::zero(), Vector3(2, 4, 6), -1.0f).Equals(Vector3(-2, -4, -6)));
    EXPECT_TRUE(Vector2::Lerp(Vector2::zero(), Vector2(2, 4), -1.0f).Equals(Vector2::zero()));
    EXPECT_TRUE(
        VecNear(Vector3::MoveTowards(Vector3::zero(), Vector3(0, 0, 10), 3), Vector3(0, 0, 3), 1e-6f));
    // A step longer than the distance left lands exactly on the target instead of passing it.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3::zero(), Vector3(0, 0, 10), 30).Equals(Vector3(0, 0, 10)));
    // The direction is (0.6, 0.8), and 2.5 along it is (1.5, 2).
    EXPECT_TRUE(Vector2::MoveTowards(Vector2::zero(), Vector2(3, 4), 2.5f) == Vector2(1.5f, 2));
    EXPECT_TRUE(Vector3::Min(Vector3(1, 5, 3), Vector3(4, 2, 6)).Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(Vector3::Max(Vector3(1, 5, 3), Vector3(4, 2, 6)).Equals(Vector3(4, 5, 6)));
    EXPECT_TRUE(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)).Equals(Vector3(2, 6, 12)));
}

TEST(MathVector, SlerpTurnsDirectionAndLerpsMagnitude) {
    // Lengths 1 and 2 blend to 1.5 while the direction turns 45 degrees. A plain Lerp would give
    // (1, 0, 0.5), about 1.12 long.
    const Vector3 mid = Vector3::Slerp(Vector3(0, 0, 1), Vector3(2, 0, 0), 0.5f);
    EXPECT_NEAR(mid.magnitude(), 1.5f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3(1, 0, 1)), 0.0f, 1e-3f);
    EXPECT_TRUE(VecNear(Vector3::Slerp(Vector3::forward(), Vector3::right(), 2.0f), Vector3::right(), 1e-5f));
    // Opposite vectors still turn through a perpendicular.
    const Vector3 half = Vector3::Slerp(Vector3::forward(), Vector3::back(), 0.5f);
    // A straight blend of opposite vectors would vanish halfway. Which perpendicular is taken is
    // left open, so only length and right angle are checked.
    EXPECT_NEAR(half.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(half, Vector3::forward()), 0.0f, 1e-5f);
    // Turn and length have separate limits: 45 of the 90 degrees, and length 1 to 2 on the way to
    // 3.
    const Vector3 turned =
        Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 3, Mathf::PI / 4, 1.0f);
    EXPECT_TRUE(VecNear(turned, Vector3(1, 0, 1).normalized() * 2, 1e-5f));
}

TEST(MathVector, SmoothDampVectorsReachTargetWithoutOvershoot) {
    const Vector3 target(4, -2, 7);
    // velocity carries the motion from one call to the next, so the same variable must go into
    // every step.
    Vector3 value(-1, 3, 0), velocity;
    const Vector3 start = value;
    for (int i = 0; i < 1000; ++i) {
        value = Vector3::SmoothDamp(value, target, velocity, 0.25f, 1.0f / 60);
        // Stays on the start side of the target along the approach line.
        ASSERT_GE(Vector3::Dot(target - value, target - start), 0.0f) << i;
    }
    EXPECT_TRUE(VecNear(value, target, 1e-4f));

    Vector2 p(0, 0), v2;
    // 1000 steps of 0.02 make 20 seconds, ample to cover 10 units at a maximum speed of 2.
    for (int i = 0; i < 1000; ++i) p = Vector2::SmoothDamp(p, Vector2(10, 0), v2, 0.5f, 2.0f, 0.02f);
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    // A fresh position and velocity keep the first run's end state out of the speed limit check.
    Vector2 q(0, 0), vq;
    for (int i = 0; i < 50; ++i) q = Vector2::SmoothDamp(q, Vector2(10, 0), vq, 0.5f, 2.0f, 0.02f);
    EXPECT_LT(q.x, 2.0f * 50 * 0.02f * 1.1f);  // max speed 2 limits one second of travel to about 2
}

TEST(MathVector, TextForm) {
    // Components print with two decimals, rounded rather than cut: 0.126 becomes 0.13.
    EXPECT_EQ(Vector3(1, -2.5f, 0.126f).ToString(), "(1.00, -2.50, 0.13)");
    EXPECT_EQ(Vector2(1, 2).ToString(), "(1.00, 2.00)");
}

}  // namespace
}  // namespace tessary
