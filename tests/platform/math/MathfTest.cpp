/*
 * Tests the scalar math helpers: rounding, saturating integer conversion, wrapping, angles,
 * interpolation, comparison, damped motion and powers of two. Plain functions are checked through
 * tables or single values. The damping functions are stepped instead, since they keep their state
 * in a velocity passed by reference that must be handed back to the next call. Those tests look at
 * the path taken, such as no overshoot and no backward step, as well as at the end point.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/Vector3.h"

namespace tessary {
namespace {

TEST(MathMathf, RoundHalfEvenTable) {
    struct Case {
        float in, out;
    };
    // Ties go to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up. Over
    // many values this avoids the upward drift of always rounding halves up.
    const Case cases[] = {{0.5f, 0.0f},   {1.5f, 2.0f},   {2.5f, 2.0f},   {3.5f, 4.0f},
                          {-0.5f, -0.0f}, {-1.5f, -2.0f}, {-2.5f, -2.0f}, {0.49f, 0.0f},
                          {0.51f, 1.0f},  {-2.6f, -3.0f}, {7.0f, 7.0f},   {1e9f, 1e9f}};
    for (const Case& c : cases) {
        const float r = Mathf::RoundHalfEven(c.in);
        EXPECT_EQ(r, c.out) << c.in;
        // 0.0 == -0.0 holds in floating point, so the equality check alone would not notice that
        // -0.5 lost its sign.
        EXPECT_EQ(std::signbit(r), std::signbit(c.out)) << c.in;
        EXPECT_EQ(Mathf::Round(c.in), r);
        if (std::abs(c.in) < 1e8f) {
            EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
        }
    }
    // NaN is unequal even to itself, so isnan is needed here.
    EXPECT_TRUE(std::isnan(Mathf::RoundHalfEven(NAN)));
}

TEST(MathMathf, IntegerConversionsSaturate) {
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.0f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.0001f), 3);
    // Converting an out-of-range float to int is undefined in C++, so the helpers must pin such
    // values to the int limits and map NaN to 0.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), INT_MAX);
    EXPECT_EQ(Mathf::RoundToInt(NAN), 0);
}

TEST(MathMathf, RepeatAndPingPong) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat has period length and stays non-negative: -1 over 3 gives 2. PingPong has period 2 *
    // length and runs back on the second half: 4 over 3 gives 6 - 4 = 2, and 370 over 360 gives
    // 720 - 370 = 350.
    const Case cases[] = {
        {0.0f, 3.0f, 0.0f, 0.0f},  {1.0f, 3.0f, 1.0f, 1.0f},  {3.0f, 3.0f, 0.0f, 3.0f},
        {4.0f, 3.0f, 1.0f, 2.0f},  {6.0f, 3.0f, 0.0f, 0.0f},  {7.5f, 3.0f, 1.5f, 1.5f},
        {-1.0f, 3.0f, 2.0f, 1.0f}, {-4.0f, 3.0f, 2.0f, 2.0f}, {370.0f, 360.0f, 10.0f, 350.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat) << c.t;
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong) << c.t;
    }
}

TEST(MathMathf, AnglesTakeTheShortWayAround) {
    // 10 - 350 = -340, and adding a full turn gives 20. An exact half turn comes out as +180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 540.0f), 180.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(1080.0f, 90.0f), 90.0f);

    // The result continues from the start angle and is not wrapped: 350 + 20 * 0.5 = 360.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10.0f, 350.0f, 0.25f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);  // t clamped to 1

    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // When the step covers the remaining 20 degrees, the target is returned as given: 10, not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
}

TEST(MathMathf, InterpolationAndStepping) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.5f), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // A reversed range works as well: (3.5 - 4) / (2 - 4) = 0.25. An empty range returns 0 instead
    // of dividing by zero.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(1.0f, 5.0f, 1.5f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(1.0f, 5.0f, 10.0f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(1.0f, -5.0f, 1.5f), -0.5f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625, scaled by 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
}

TEST(MathMathf, SignAndApproximately) {
    // Zero of either sign counts as positive, so the result is never 0 and can be used as a
    // direction factor.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // relative tolerance
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));  // absolute floor is 8 denormals
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon * 4));
}

TEST(MathMathf, SmoothDampConvergesWithoutOvershoot) {
    struct Case {
        float from, to, smoothTime, dt;
    };
    // The rows cover falling motion, a time step twice the smooth time (0.1 against 0.05), a
    // smooth time of zero and a coarse half-second step.
    const Case cases[] = {{0.0f, 10.0f, 0.3f, 1.0f / 60},
                          {10.0f, -4.0f, 1.0f, 1.0f / 30},
                          {5.0f, 6.0f, 0.05f, 0.1f},
                          {0.0f, 100.0f, 0.0f, 1.0f / 60},
                          {-3.0f, 3.0f, 2.0f, 0.5f}};
    for (const Case& c : cases) {
        float value = c.from, velocity = 0.0f;
        // Multiplying by the direction lets the same two checks serve rising and falling motion.
        // Going from 10 to -4, a value of -5 gives (-5 + 4) * -1 = 1, which is an overshoot.
        const float direction = Mathf::Sign(c.to - c.from);
        float previous = value;
        for (int i = 0; i < 2000; ++i) {
            value = Mathf::SmoothDamp(value, c.to, velocity, c.smoothTime, c.dt);
            ASSERT_LE((value - c.to) * direction, 0.0f) << "overshoot at step " << i;
            ASSERT_GE((value - previous) * direction, 0.0f) << "moved backwards at step " << i;
            previous = value;
        }
        EXPECT_NEAR(value, c.to, 1e-4f) << c.from << " -> " << c.to;
    }
}

TEST(MathMathf, SmoothDampStopsOnTheTargetWhenArrivingFast) {
    // Rushing in at 100 units/s the spring step would land at about 3.6; it stops on 1 instead.
    float velocity = 100.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, 0.05f), 1.0f);
    // The velocity must be cleared as well, or the next call would carry the value past the
    // target.
    EXPECT_EQ(velocity, 0.0f);
    velocity = -100.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, -1.0f, velocity, 0.3f, 0.05f), -1.0f);
    Vector3 v(0, 0, 100);
    EXPECT_TRUE(
        Vector3::SmoothDamp(Vector3::zero(), Vector3::forward(), v, 0.3f, 0.05f).Equals(Vector3::forward()));
    EXPECT_TRUE(v.Equals(Vector3::zero()));
}

TEST(MathMathf, SmoothDampFollowsTheSpringFormula) {
    // One step by hand: omega = 2 / 0.5 = 4, x = 0.4, exp = 1 / (1 + 0.4 + 0.0768 + 0.01504).
    float velocity = 0.0f;
    const float out = Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.5f, 0.1f);
    const double e = 1.0 / (1.0 + 0.4 + 0.48 * 0.16 + 0.235 * 0.064);
    const double temp = 4.0 * -1.0 * 0.1;  // (v + omega * change) * dt with change = -1
    // With e about 0.6703 this is 1 - 1.4 * 0.6703, about 0.0616, and the velocity below is 1.6 *
    // 0.6703, about 1.0725.
    EXPECT_NEAR(out, 1.0 + (-1.0 + temp) * e, 1e-6);
    EXPECT_NEAR(velocity, (0.0 - 4.0 * temp) * e, 1e-5);
}

TEST(MathMathf, SmoothDampRespectsMaxSpeedAndZeroDelta) {
    float velocity = 0.0f;
    float value = 0.0f;
    for (int i = 0; i < 100; ++i) {
        // In this overload the speed limit comes before the time step: 5 units/s and 0.02 s. The
        // step bound is therefore 0.1 with half as much again for slack.
        const float next = Mathf::SmoothDamp(value, 1000.0f, velocity, 0.1f, 5.0f, 0.02f);
        // The clamped spring moves at most a little over maxSpeed * dt per step.
        EXPECT_LE(next - value, 5.0f * 0.02f * 1.5f);
        value = next;
    }
    EXPECT_GT(value, 5.0f);
    float v = 2.0f;
    // With no time elapsed, both value and velocity must stay as they were. Deriving the velocity
    // from a difference divided by the step would give 0 / 0 in the second call, where the value
    // already sits on the target.
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 9.0f, v, 0.3f, 0.0f), 3.0f);
    EXPECT_EQ(v, 2.0f);
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, v, 0.3f, 0.0f), 3.0f);
    EXPECT_FALSE(std::isnan(v));
}

TEST(MathMathf, SmoothDampAngleCrossesZero) {
    float angle = 350.0f, velocity = 0.0f;
    for (int i = 0; i < 600; ++i) angle = Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.2f, 1.0f / 60);
    EXPECT_NEAR(angle, 370.0f, 1e-3f);  // reached by the short way, not wrapped
}

TEST(MathMathf, PowersOfTwo) {
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(96));
    EXPECT_EQ(Mathf::NextPowerOfTwo(65), 128);
    EXPECT_EQ(Mathf::NextPowerOfTwo(64), 64);
    EXPECT_EQ(Mathf::NextPowerOfTwo(0), 0);
    // 90 is 26 away from 64 and 38 from 128; 100 is 36 and 28 away, so it goes up.
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(90), 64);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(100), 128);
}

}  // namespace
}  // namespace tessary
