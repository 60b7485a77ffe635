/*
 * Pins the generator to exact outputs, then checks the ranges and shapes built on top of it. The
 * exact tests load a state or a seed and compare raw words; the statistical ones check bounds on
 * each draw and then counts or averages over the whole run. Those use fixed seeds, so a tolerance
 * passes or fails the same way every time.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/random/Random.h"

namespace tessary {
namespace {

constexpr int kDraws = 100000;

TEST(Random, MatchesReferenceXoshiro128StarStar) {
    // Published reference outputs for the state {1, 2, 3, 4}.
    Random random(0);
    random.SetState({1, 2, 3, 4});
    std::vector<std::uint32_t> expected = {11520, 0, 5927040, 70819200, 2031721883, 1637235492};
    for (std::uint32_t value : expected) EXPECT_EQ(random.NextUInt(), value);
}

TEST(Random, SeedIsExpandedWithSplitMix64) {
    // splitmix64(0) yields 0xe220a8397b1dcdaf, 0x6e789e6aa1b965f4: the seed-0 state.
    Random random(0);
    // Each 64-bit output fills two state words, low half first: 0xe220a8397b1dcdaf gives
    // 0x7b1dcdaf, then 0xe220a839.
    Random::State expected = {0x7b1dcdafu, 0xe220a839u, 0xa1b965f4u, 0x6e789e6au};
    EXPECT_EQ(random.state(), expected);
    EXPECT_EQ(random.NextUInt(), 3737715805u);
}

TEST(Random, SameSeedSameSequenceAndInitStateRestarts) {
    Random a(42);
    Random b(42);
    Random other(43);
    std::vector<int> first;
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int value = a.Range(0, 1000);
        first.push_back(value);
        EXPECT_EQ(value, b.Range(0, 1000));
        // Different seeds may agree on single draws, so one difference within 100 is enough.
        differs |= value != other.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
    a.InitState(42);
    for (int value : first) EXPECT_EQ(a.Range(0, 1000), value);
}

TEST(Random, SavedStateResumesTheSequence) {
    Random random(7);
    random.NextUInt();
    // Taken after one draw, so the restore is tested from the middle of a sequence; the float and
    // the int draw must both replay.
    Random::State saved = random.state();
    float x = random.value();
    int y = random.Range(-50, 50);
    random.SetState(saved);
    EXPECT_EQ(random.value(), x);
    EXPECT_EQ(random.Range(-50, 50), y);
}

TEST(Random, ClockSeededInstancesDiffer) {
    Random a;
    Random b;
    EXPECT_NE(a.state(), b.state());
    EXPECT_EQ(&Random::Default(), &Random::Default());
}

TEST(Random, IntRangeIsHalfOpenAndCoversEveryValue) {
    struct Case {
        int min, max;
    };
    for (Case c :
         {Case{0, 10}, Case{-5, 5}, Case{-3, -1}, Case{INT_MAX - 4, INT_MAX}, Case{INT_MIN, INT_MIN + 3}}) {
        Random random(1);
        // One bucket for each possible value. The width is computed in long long, so a wide case
        // could not overflow int.
        std::vector<int> hits(static_cast<size_t>(static_cast<long long>(c.max) - c.min), 0);
        for (int i = 0; i < 10000; ++i) {
            int value = random.Range(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            ++hits[static_cast<size_t>(static_cast<long long>(value) - c.min)];
        }
        // With 10000 draws over at most 10 values, an empty bucket means a value cannot be
        // reached.
        for (int count : hits) EXPECT_GT(count, 0) << c.min << ".." << c.max;
    }
}

TEST(Random, IntRangeEmptyOrReversedReturnsMin) {
    Random random(3);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(7, 3), 7);
    EXPECT_EQ(random.Range(3, 4), 3);
}

TEST(Random, IntRangeFullSpanStaysInsideAndUsesBothSigns) {
    Random random(9);
    int negatives = 0;
    for (int i = 0; i < 1000; ++i) {
        // The span is 2^32 - 1, which does not fit in an int.
        int value = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(value, INT_MAX);
        negatives += value < 0;
    }
    // About 500 are expected with a standard deviation near 16, so the band is six deviations each
    // way.
    EXPECT_GT(negatives, 400);
    EXPECT_LT(negatives, 600);
}

TEST(Random, IntRangeIsUniform) {
    // A biased reduction (for example a modulo of a small draw) skews these buckets.
    Random random(11);
    std::vector<int> counts(10, 0);
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(random.Range(0, 10))];
    for (int count : counts) {
        // Each bucket expects 10000; the limits are 9500 and 10500, about five standard
        // deviations.
        EXPECT_GT(count, kDraws / 10 * 95 / 100);
        EXPECT_LT(count, kDraws / 10 * 105 / 100);
    }
}

TEST(Random, FloatRangeStaysInsideClosedInterval) {
    struct Case {
        float min, max;
    };
    // The third case has its bounds reversed and must still stay between them. In the fourth, max
    // - min overflows a float to infinity, so a plain min + t * (max - min) would not stay finite.
    for (Case c : {Case{0.0f, 1.0f}, Case{-2.5f, 7.25f}, Case{10.0f, -10.0f}, Case{-FLT_MAX, FLT_MAX},
                   Case{1e-30f, 2e-30f}}) {
        Random random(5);
        float lo = std::min(c.min, c.max);
        float hi = std::max(c.min, c.max);
        double sum = 0;
        for (int i = 0; i < 10000; ++i) {
            float value = random.Range(c.min, c.max);
            ASSERT_TRUE(std::isfinite(value));
            ASSERT_GE(value, lo);
            ASSERT_LE(value, hi);
            sum += value;
        }
        // Worked out in double because the full float span does not fit in a float.
        double mid = (static_cast<double>(lo) + hi) / 2;
        double half = (static_cast<double>(hi) - lo) / 2;
        // The tolerance scales with the interval, so the 1e-30 case is held as tightly as the
        // others.
        EXPECT_NEAR(sum / 10000, mid, half * 0.05) << c.min << ".." << c.max;
    }
    Random random(5);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, ValueReachesBothEnds) {
    // 24-bit draws: 0 and 1 each come up once in 2^24 draws on average. A fixed
    // seed keeps the run short and repeatable; the loop stops as soon as both are seen.
    Random random(34);
    bool zero = false;
    bool one = false;
    // The cap is about six times 2^24, which bounds the run if an end is never produced.
    for (long i = 0; i < 100000000L && !(zero && one); ++i) {
        float value = random.value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        zero |= value == 0.0f;
        one |= value == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(Random, InsideUnitCircleIsUniformInTheDisc) {
    // Uniform in the disc: E[r^2] = 1/2 (uniform radius would give 1/3), quadrants equal.
    Random random(17);
    double sumSquares = 0;
    int quadrants[4] = {};
    for (int i = 0; i < kDraws; ++i) {
        Vector2 p = random.insideUnitCircle();
        float r2 = p.x * p.x + p.y * p.y;
        ASSERT_LE(std::sqrt(r2), 1.0f);
        sumSquares += r2;
        // Bit 0 marks a negative x and bit 1 a negative y, giving quadrants 0 to 3.
        ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
    }
    EXPECT_NEAR(sumSquares / kDraws, 0.5, 0.01);
    for (int count : quadrants) EXPECT_NEAR(count, kDraws / 4, kDraws / 40);
}

TEST(Random, UnitSpherePoints) {
    Random random(19);
    double insideSquares = 0;
    double meanZ = 0;
    for (int i = 0; i < 20000; ++i) {
        Vector3 in = random.insideUnitSphere();
        float r2 = in.x * in.x + in.y * in.y + in.z * in.z;
        ASSERT_LE(r2, 1.0f);
        insideSquares += r2;
        Vector3 on = random.onUnitSphere();
        // Surface points are held to unit length, whereas the points above may lie anywhere
        // inside.
        ASSERT_NEAR(std::sqrt(on.x * on.x + on.y * on.y + on.z * on.z), 1.0, 1e-6);
        meanZ += on.z;
    }
    EXPECT_NEAR(insideSquares / 20000, 0.6, 0.01);  // E[r^2] = 3/5 in the ball
    // z averages 0 over the sphere; a bias towards one pole would shift it.
    EXPECT_NEAR(meanZ / 20000, 0.0, 0.02);
}

}  // namespace
}  // namespace tessary
