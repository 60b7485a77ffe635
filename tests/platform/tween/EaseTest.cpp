/*
 * Evaluates each easing curve at chosen times and compares the result with exact end points or
 * values worked out by hand. One shared list of curves feeds the end point, continuity and name
 * checks, while a table of known points pins down the shapes in between. The remaining tests cover
 * the optional shape parameters, the default curve and times outside 0..1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/tween/Ease.h"

namespace tessary {
namespace {

// Unset is left out because it has no curve of its own and evaluates as the default. A new curve
// has to be added here by hand, or the loops below will not cover it.
constexpr Ease kAllEases[] = {
    Ease::Linear,       Ease::InSine,  Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart,   Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,    Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,  Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryFamilyStartsAtZeroAndEndsAtOneExactly) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(std::string(EaseName(e)));
        // Exact comparison matters here: the plain InExpo formula 2^(10(t - 1)) gives 2^-10 at t =
        // 0, so a curve cannot rely on its formula at the ends.
        EXPECT_EQ(EaseEvaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseEvaluate(e, 1.0f), 1.0f);
        // Symmetric in-out curves pass through the middle.
        if (EaseName(e).starts_with("InOut")) {
            EXPECT_NEAR(EaseEvaluate(e, 0.5f), 0.5f, 1e-6f);
        }
    }
}

TEST(Ease, CurvesAreContinuousNearTheEnds) {
    // A formula with a wrong constant shows up as a jump between the exact end point and its
    // neighbour (Circ is steep at its ends, Expo leaves 2^-10 by design).
    for (Ease e : kAllEases) {
        SCOPED_TRACE(std::string(EaseName(e)));
        // The tolerance leaves room for the steepest cases: OutCirc at 1e-6 is already about
        // 0.0014, and Expo is off by about 0.001.
        EXPECT_NEAR(EaseEvaluate(e, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(EaseEvaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

struct KnownPoint {
    Ease ease;
    float t;
    float expected;
};

TEST(Ease, KnownValues) {
    const double pi = 3.14159265358979323846;
    // In and out forms mirror each other, out(t) = 1 - in(1 - t), which links several rows:
    // OutBounce at 0.5 is 0.765625, so InBounce there is 0.234375. In-out forms squeeze the in
    // curve into the first half: InOutQuint at 0.25 is 0.5^5 / 2 = 16 / 1024.
    const KnownPoint points[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 16.0f / 1024.0f},
        {Ease::InSine, 0.5f, static_cast<float>(1.0 - std::cos(pi / 4))},
        {Ease::OutSine, 0.5f, static_cast<float>(std::sin(pi / 4))},
        {Ease::InOutSine, 0.25f, static_cast<float>((1.0 - std::cos(pi / 4)) / 2)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, static_cast<float>(1.0 - std::sqrt(0.75))},
        {Ease::OutCirc, 0.5f, static_cast<float>(std::sqrt(0.75))},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 2.0f / 2.75f, 1.0f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        // Period 0.3, amplitude 1: at t = 0.15 the sine peaks, 2^-1.5 above the end.
        {Ease::OutElastic, 0.15f, static_cast<float>(1.0 + std::pow(2.0, -1.5))},
        {Ease::InElastic, 0.85f, static_cast<float>(-std::pow(2.0, -1.5))},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(std::string(EaseName(p.ease)) + " at " + std::to_string(p.t));
        EXPECT_NEAR(EaseEvaluate(p.ease, p.t), p.expected, 2e-6f);
    }
}

// The third argument means overshoot for Back and amplitude for Elastic; the fourth is the elastic
// period.
TEST(Ease, ParametersOfBackAndElastic) {
    // Without overshoot OutBack is OutCubic.
    EXPECT_NEAR(EaseEvaluate(Ease::OutBack, 0.5f, 0.0f), 0.875f, 1e-6f);
    // At t = 0.5 an overshoot of 3 gives 1 + 0.25 * (3 - 2) = 1.25, against about 1.088 by
    // default.
    EXPECT_GT(EaseEvaluate(Ease::OutBack, 0.5f, 3.0f), EaseEvaluate(Ease::OutBack, 0.5f));
    // A period of 0.6 moves the first elastic peak to t = 0.3.
    EXPECT_NEAR(EaseEvaluate(Ease::OutElastic, 0.3f, kEaseDefaultParam, 0.6f), 1.0 + std::pow(2.0, -3.0),
                1e-6);
    // Amplitudes below 1 count as 1.
    EXPECT_EQ(EaseEvaluate(Ease::OutElastic, 0.2f, 0.5f), EaseEvaluate(Ease::OutElastic, 0.2f, 1.0f));
}

TEST(Ease, UnsetIsTheDocumentedDefaultOutQuad) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
    // Only inner times can tell curves apart, since they all agree at 0 and 1.
    for (float t : {0.1f, 0.5f, 0.9f})
        EXPECT_EQ(EaseEvaluate(Ease::Unset, t), EaseEvaluate(Ease::OutQuad, t));
}

TEST(Ease, TimeOutsideTheUnitRangeIsClamped) {
    // Unclamped, the OutBack formula would give about -4.3 here.
    EXPECT_EQ(EaseEvaluate(Ease::OutBack, -0.5f), 0.0f);
    EXPECT_EQ(EaseEvaluate(Ease::InBack, 1.5f), 1.0f);
    // NaN fails every ordered comparison, so a plain min/max clamp may let it through; the result
    // still has to be 0.
    EXPECT_EQ(EaseEvaluate(Ease::Linear, std::nanf("")), 0.0f);
}

TEST(Ease, NamesRoundTrip) {
    for (Ease e : kAllEases) {
        // Starting from Unset, which is not in the list, exposes a parse that reports success
        // without writing its result.
        Ease parsed = Ease::Unset;
        ASSERT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    Ease untouched = Ease::Linear;
    // Names are case-sensitive, and a failed parse must leave the output argument as it was.
    EXPECT_FALSE(ParseEase("outquad", untouched));
    EXPECT_EQ(untouched, Ease::Linear);
}

}  // namespace
}  // namespace tessary
