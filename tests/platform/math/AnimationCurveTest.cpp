/*
 * Checks keyframe curves against values worked out by hand: interpolation between keys, behaviour
 * outside the key range, the factory functions and editing. Exact comparison is used where a key's
 * own value must come back untouched, and float tolerance where the result is computed. The
 * editing test walks one curve through a sequence of changes, so each expectation there depends on
 * the steps before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/math/AnimationCurve.h"
#include "platform/math/Mathf.h"

namespace tessary {
namespace {

TEST(MathAnimationCurve, HermiteValuesMatchHandComputedPoints) {
    // Flat ends: v = 3s^2 - 2s^3.
    const AnimationCurve flat({Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0)});
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
    // s = 0.25: 3 * 0.0625 - 2 * 0.015625 = 0.15625. The value at 0.75 mirrors it, 1 - 0.15625.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.75f), 0.84375f);

    // Tangents scale with the key interval: k0 = (0, 0, out 2), k1 = (2, 1, in -1), t = 0.5 -> s = 0.25:
    // h01 = 0.15625, h10 = 0.140625, h11 = -0.046875;
    // v = 0.15625 * 1 + 0.140625 * 2 * 2 + (-0.046875) * 2 * (-1) = 0.8125.
    const AnimationCurve sloped({Keyframe(0, 0, 99, 2), Keyframe(2, 1, -1, 99)});
    EXPECT_FLOAT_EQ(sloped.Evaluate(0.5f), 0.8125f);
    // s = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125 -> 0.5 + 0.125*4 + (-0.125)*(-2) = 1.25.
    EXPECT_FLOAT_EQ(sloped.Evaluate(1.0f), 1.25f);
    // Only the out tangent of the left key and the in tangent of the right key matter.
    const AnimationCurve otherSides({Keyframe(0, 0, -50, 2), Keyframe(2, 1, -1, 50)});
    EXPECT_FLOAT_EQ(otherSides.Evaluate(0.5f), 0.8125f);
}

TEST(MathAnimationCurve, PicksTheSegmentAndHitsKeysExactly) {
    const AnimationCurve c({Keyframe(0, 1), Keyframe(1, 3), Keyframe(3, -1), Keyframe(4, 0)});
    EXPECT_EQ(c.Evaluate(0), 1.0f);
    EXPECT_EQ(c.Evaluate(1), 3.0f);
    EXPECT_EQ(c.Evaluate(3), -1.0f);
    EXPECT_EQ(c.Evaluate(4), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 1.0f);  // flat keys 3 -> -1, midpoint
    EXPECT_FLOAT_EQ(c.Evaluate(3.5f), -0.5f);
}

TEST(MathAnimationCurve, ClampsOutsideAndHandlesFewKeys) {
    const AnimationCurve c({Keyframe(1, 5), Keyframe(2, 7)});
    EXPECT_EQ(c.Evaluate(-10), 5.0f);
    EXPECT_EQ(c.Evaluate(0.999f), 5.0f);
    EXPECT_EQ(c.Evaluate(2.5f), 7.0f);
    EXPECT_EQ(c.Evaluate(Mathf::Infinity), 7.0f);
    // NaN compares false with each key time, so it needs a defined answer; the curve gives the
    // first key's value.
    EXPECT_EQ(c.Evaluate(NAN), 5.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    EXPECT_EQ(AnimationCurve({Keyframe(4, 9)}).Evaluate(-1), 9.0f);
    EXPECT_EQ(AnimationCurve({Keyframe(4, 9)}).Evaluate(100), 9.0f);
}

// The curve is v = 2t on 0 to 2. Loop maps 2.5 to 0.5 and so to 1; PingPong runs backwards in the
// second period, so 2.5 becomes 1.5 and gives 3, while 4.5 is forwards again at 0.5. Before the
// start, Loop maps -0.5 to 1.5.
TEST(MathAnimationCurve, WrapModes) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 4);
    c.postWrapMode = WrapMode::Loop;
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(5.0f), 2.0f);
    c.postWrapMode = WrapMode::PingPong;
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 3.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(4.5f), 1.0f);
    c.preWrapMode = WrapMode::Loop;
    EXPECT_FLOAT_EQ(c.Evaluate(-0.5f), 3.0f);
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 0, 2, 4).Evaluate(-0.5f), 0.0f);
}

// An infinite tangent cannot go through the Hermite formula, so the segment holds the left key's
// value until the right key's time is reached.
TEST(MathAnimationCurve, InfiniteTangentMakesAStep) {
    const AnimationCurve c({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 5, 0, 0)});
    EXPECT_EQ(c.Evaluate(0.9f), 1.0f);
    EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
}

TEST(MathAnimationCurve, Factories) {
    const AnimationCurve linear = AnimationCurve::Linear(1, 10, 3, 20);
    EXPECT_FLOAT_EQ(linear.Evaluate(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(linear.Evaluate(2.0f), 15.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(2.9f), 19.5f);
    EXPECT_EQ(linear.length(), 2);
    // The slope is (20 - 10) / (3 - 1) = 5.
    EXPECT_FLOAT_EQ(linear[0].outTangent, 5.0f);

    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 10, 2, 20);
    EXPECT_FLOAT_EQ(ease.Evaluate(1.0f), 15.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 10.0f + 10.0f * 0.15625f);

    const AnimationCurve constant = AnimationCurve::Constant(0, 1, 4);
    EXPECT_EQ(constant.Evaluate(0.3f), 4.0f);
    EXPECT_EQ(constant.Evaluate(7), 4.0f);

    // Both keys would sit at time 2, where a slope would divide by zero; just the first remains
    // and its value applies everywhere.
    EXPECT_EQ(AnimationCurve::Linear(2, 1, 2, 5).length(), 1);
    EXPECT_EQ(AnimationCurve::Linear(2, 1, 2, 5).Evaluate(9), 1.0f);
}

TEST(MathAnimationCurve, EditingKeysKeepsThemSorted) {
    AnimationCurve c;
    // AddKey returns the index where the key landed after sorting, or -1 if it was refused.
    EXPECT_EQ(c.AddKey(1, 10), 0);
    EXPECT_EQ(c.AddKey(3, 30), 1);
    EXPECT_EQ(c.AddKey(2, 20), 1);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(2, 99), -1);  // a key already sits at 2
    EXPECT_EQ(c.AddKey(Keyframe(NAN, 1)), -1);
    ASSERT_EQ(c.length(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i].time, static_cast<float>(i));

    // The keys are now at times 1, 2, 3 and 5; the result is the key's new index.
    EXPECT_EQ(c.MoveKey(0, Keyframe(5, 50)), 3);  // moved to the end
    EXPECT_EQ(c[3].value, 50.0f);
    EXPECT_EQ(c[0].time, 1.0f);
    EXPECT_EQ(c.MoveKey(0, Keyframe(3, 77)), 0);  // 3 is taken: keeps its old time 1
    EXPECT_EQ(c[0].time, 1.0f);
    EXPECT_EQ(c[0].value, 77.0f);
    EXPECT_EQ(c.MoveKey(9, Keyframe(1, 1)), -1);

    // Removes the key at time 2, leaving 1, 3 and 5, so index 3 on the next line is already out of
    // range.
    EXPECT_TRUE(c.RemoveKey(1));
    EXPECT_FALSE(c.RemoveKey(3));
    EXPECT_FALSE(c.RemoveKey(-1));
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c[1].time, 3.0f);
    EXPECT_THROW(c[3], std::out_of_range);

    // Unsorted input with a duplicate and a NaN time: the NaN key is dropped, and the rest is
    // sorted to times 1 and 2.
    c.SetKeys({Keyframe(2, 0), Keyframe(1, 1), Keyframe(2, 5), Keyframe(NAN, 3)});
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c[0].time, 1.0f);
    EXPECT_EQ(c[1].value, 0.0f);  // the first of the duplicates is kept
}

}  // namespace
}  // namespace tessary
