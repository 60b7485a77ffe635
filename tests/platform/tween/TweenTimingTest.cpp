// Timing rules of single tweens: delay, end of play, loops and their overshoot.
#include <gtest/gtest.h>

#include <vector>

#include "TweenTestSupport.h"

namespace tessary {
namespace {

using tween_test::TweenFixture;

struct TimingCase {
    const char* name;
    float delay;
    float duration;
    int loops;
    LoopType loopType;
    double dt;
    std::vector<float> values;  // x after each update (linear 0 -> 1)
    int completeAtUpdate;       // 1-based update in which OnComplete fires
};

class TweenTiming : public TweenFixture, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TweenTiming, ValuesAfterEachUpdate) {
    const TimingCase& c = GetParam();
    x = -1.0f;  // untouched marker: the start value is read when the tween starts
    int completedAt = 0, updates = 0;
    Tweener t = manager.To([this] { return x; }, [this](float v) { x = v; }, 1.0f, c.duration)
                    .SetEase(Ease::Linear)
                    .SetDelay(c.delay)
                    .SetLoops(c.loops, c.loopType)
                    .OnComplete([&] { completedAt = updates; });
    // Start from 0 once the tween reads its start value.
    x = 0.0f;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        ++updates;
        Step(c.dt);
        EXPECT_NEAR(x, c.values[i], 1e-5f) << "after update " << updates;
    }
    EXPECT_EQ(completedAt, c.completeAtUpdate);
    EXPECT_FALSE(t.IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Tween, TweenTiming,
    ::testing::Values(
        // Ten updates of 0.1 s finish a 1 s tween in the tenth, despite the double sum 0.99999...
        TimingCase{"PlainTenths",
                   0,
                   1,
                   1,
                   LoopType::Restart,
                   0.1,
                   {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f},
                   10},
        // The end is reached in the first update where elapsed >= duration, clamped to the end value.
        TimingCase{"Overshoot", 0, 1, 1, LoopType::Restart, 0.4, {0.4f, 0.8f, 1.0f}, 3},
        // Delay 0.5: nothing in the first update, the start value when the delay runs out exactly.
        TimingCase{
            "DelayExact", 0.5f, 1, 1, LoopType::Restart, 0.25, {0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, 6},
        // Delay 0.3 with 0.25 steps: the 0.2 s left over after the delay already plays.
        TimingCase{"DelayOvershootPlays",
                   0.3f,
                   1,
                   1,
                   LoopType::Restart,
                   0.25,
                   {0.0f, 0.2f, 0.45f, 0.7f, 0.95f, 1.0f},
                   6},
        // Restart loops carry the overshoot: 1.2 s is loop 1 at 0.2; the boundary 2.0 starts loop 2 at 0.
        TimingCase{"RestartCarriesOvershoot",
                   0,
                   1,
                   3,
                   LoopType::Restart,
                   0.4,
                   {0.4f, 0.8f, 0.2f, 0.6f, 0.0f, 0.4f, 0.8f, 1.0f},
                   8},
        // Yoyo at quarter points: forwards, then backwards, ending on the start value.
        TimingCase{"YoyoQuarters",
                   0,
                   1,
                   2,
                   LoopType::Yoyo,
                   0.25,
                   {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f},
                   8},
        // Incremental: each loop continues from the previous end.
        TimingCase{
            "Incremental", 0, 1, 3, LoopType::Incremental, 0.5, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f}, 6},
        // Zero duration ends in the first update after the delay.
        TimingCase{"ZeroDuration", 0.2f, 0, 1, LoopType::Restart, 0.1, {0.0f, 1.0f}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenFixture, DefaultEaseIsOutQuad) {
    manager.To([this] { return x; }, [this](float v) { x = v; }, 1.0f, 1.0f);
    Step(0.5);
    EXPECT_FLOAT_EQ(x, 0.75f);
}

TEST_F(TweenFixture, YoyoPlaysTheEasedForwardMotionInReverse) {
    Linear(1.0f, 1.0f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
    Step(0.25);
    const float forwardAtQuarter = x;
    Step(0.25, 4);  // 1.25 s: backwards, at the forward motion's 0.75 s
    EXPECT_FLOAT_EQ(x, EaseEvaluate(Ease::OutQuad, 0.75f));
    Step(0.5);  // 1.75 s: the forward value at 0.25 s
    EXPECT_FLOAT_EQ(x, forwardAtQuarter);
}

TEST_F(TweenFixture, StepCompleteFiresOncePerLoopAndOncePerUpdate) {
    int steps = 0, completes = 0;
    Tweener t =
        Linear(1.0f, 1.0f).SetLoops(3).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    Step(0.5, 3);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(t.CompletedLoops(), 1);
    // One update spanning the two last loops fires one step and the completion.
    Step(5.0);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(x, 1.0f);
}

TEST_F(TweenFixture, InfiniteLoopsNeverCompleteUntilAskedTo) {
    int completes = 0;
    Tweener t = Linear(1.0f, 1.0f).SetLoops(-1).OnComplete([&] { ++completes; });
    Step(0.3, 100);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(t.CompletedLoops(), 30);
    EXPECT_EQ(t.Duration(), std::numeric_limits<float>::infinity());
    // Complete ends the loop being played.
    t.Complete();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(x, 1.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenFixture, ElapsedExcludesTheDelay) {
    Tweener t = Linear(1.0f, 1.0f).SetDelay(0.5f).SetLoops(2);
    Step(0.25, 2);
    EXPECT_EQ(t.Elapsed(), 0.0f);
    Step(0.5, 3);
    EXPECT_FLOAT_EQ(t.Elapsed(), 1.5f);
    EXPECT_FLOAT_EQ(t.Elapsed(false), 0.5f);
    EXPECT_FLOAT_EQ(t.Duration(), 2.0f);
    EXPECT_FLOAT_EQ(t.Duration(false), 1.0f);
    EXPECT_FLOAT_EQ(t.Delay(), 0.5f);
}

TEST_F(TweenFixture, UnscaledTweensIgnoreTheTimeScale) {
    float scaledValue = 0.0f, unscaledValue = 0.0f;
    manager.To([&] { return scaledValue; }, [&](float v) { scaledValue = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear);
    manager.To([&] { return unscaledValue; }, [&](float v) { unscaledValue = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    // Time scale 0: the scaled delta is 0, the unscaled one is the real frame time.
    manager.Update(0.0, 0.5);
    EXPECT_EQ(scaledValue, 0.0f);
    EXPECT_EQ(unscaledValue, 0.5f);
    manager.Update(0.25, 0.5);
    EXPECT_EQ(scaledValue, 0.25f);
    EXPECT_EQ(unscaledValue, 1.0f);
}

TEST_F(TweenFixture, BadDeltasAndDurationsCountAsZero) {
    Tweener t = Linear(1.0f, -3.0f).SetDelay(std::nanf(""));
    EXPECT_EQ(t.Duration(), 0.0f);
    EXPECT_EQ(t.Delay(), 0.0f);
    Tweener u = Linear(1.0f, 1.0f);
    manager.Update(-1.0, std::nan(""));
    EXPECT_FALSE(t.IsActive());  // zero duration: done in its first update
    EXPECT_EQ(u.Elapsed(), 0.0f);
}

TEST_F(TweenFixture, PauseStopsTheClockAndPlayResumes) {
    Tweener t = Linear(1.0f, 1.0f);
    Step(0.25);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Step(0.25, 4);
    EXPECT_EQ(x, 0.25f);
    t.Play();
    Step(0.25);
    EXPECT_EQ(x, 0.5f);
    EXPECT_TRUE(t.IsPlaying());
}

}  // namespace
}  // namespace tessary
