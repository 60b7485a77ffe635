/*
 * Checks calendar conversion and frame pacing, mostly on a ManualClock so that results do not
 * depend on the machine's speed. The frame callbacks advance that clock to stand for work, and the
 * runner adds the waiting on top. SystemClock gets plausibility checks only.
 */
#include <gtest/gtest.h>

#include "platform/time/Clock.h"
#include "platform/time/RealtimeRunner.h"

namespace tessary {
namespace {

TEST(Clock, CivilRoundTripAndLocalOffset) {
    ManualClock clock;
    const CivilTime when{2024, 2, 29, 23, 59, 58, 250, 4};  // a leap day, a Thursday
    clock.SetUtcNow(Clock::FromCivil(when));
    // Eight hours after 23:59:58 on Thursday 29 February is 07:59:58 on Friday 1 March, so the
    // offset has to carry into day, month and weekday.
    clock.SetUtcOffset(std::chrono::minutes{8 * 60});
    EXPECT_EQ(clock.UtcCivilNow(), when);
    const CivilTime local = clock.LocalCivilNow();
    EXPECT_EQ(local.month, 3);
    EXPECT_EQ(local.day, 1);
    EXPECT_EQ(local.hour, 7);
    EXPECT_EQ(local.dayOfWeek, 5);
    clock.Advance(2.0);
    EXPECT_EQ(clock.UtcCivilNow().day, 1);
    EXPECT_EQ(clock.UtcCivilNow().second, 0);
}

TEST(Clock, SystemClockIsMonotonicAndSane) {
    SystemClock clock;
    const double a = clock.RealtimeSeconds();
    clock.Sleep(0.001);
    EXPECT_GT(clock.RealtimeSeconds(), a);
    EXPECT_GE(clock.UtcCivilNow().year, 2023);
    EXPECT_LE(std::abs(clock.UtcOffset().count()), 14 * 60);
}

TEST(RealtimeRunner, PacesFramesAtTheTargetRate) {
    ManualClock clock;
    RealtimeRunner runner(clock);
    runner.SetTargetFrameRate(50);
    std::vector<double> deltas;
    const long long frames = runner.Run(
        [&](double dt) {
            deltas.push_back(dt);
            // The size is read after push_back, so 3 means the third call. Its 0.05 s shows up in
            // the delta passed to the fourth.
            clock.Advance(deltas.size() == 3 ? 0.05 : 0.005);  // the third frame overruns
        },
        5);
    EXPECT_EQ(frames, 5);
    ASSERT_EQ(deltas.size(), 5u);
    // No earlier frame exists to measure from, so the first delta is the nominal 1 / 50 s.
    EXPECT_DOUBLE_EQ(deltas[0], 0.02);
    EXPECT_NEAR(deltas[1], 0.02, 1e-9);
    EXPECT_NEAR(deltas[2], 0.02, 1e-9);
    // The overrun frame took 0.05 s: the next frame starts late and no burst follows.
    EXPECT_NEAR(deltas[3], 0.05, 1e-9);
    EXPECT_NEAR(deltas[4], 0.02, 1e-9);
}

TEST(RealtimeRunner, UnlimitedAndFixedStepModesNeverSleep) {
    ManualClock clock;
    RealtimeRunner runner(clock);
    runner.SetTargetFrameRate(-1);
    int count = 0;
    runner.Run(
        [&](double dt) {
            if (count == 0) {
                EXPECT_EQ(dt, 0.0);
            }
            clock.Advance(0.001);
            // With -1 as the frame limit, RequestQuit is what ends this run.
            if (++count == 10) runner.RequestQuit();
        },
        -1);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(clock.SleepCalls(), 0);

    runner.SetTargetFrameRate(30);
    // A fixed step takes precedence over the frame rate: 8 frames of 0.25 s report 2.0 s although
    // the clock never moves.
    runner.SetFixedStep(0.25);
    double total = 0.0;
    EXPECT_EQ(runner.Run([&](double dt) { total += dt; }, 8), 8);
    EXPECT_DOUBLE_EQ(total, 2.0);
    EXPECT_EQ(clock.SleepCalls(), 0);
}

}  // namespace
}  // namespace tessary
