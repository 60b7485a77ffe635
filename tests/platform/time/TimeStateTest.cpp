/*
 * Drives game time by hand: BeginFrame adds a frame's delta, then a loop drains the fixed steps
 * that have become due. The tests compare scaled, unscaled and fixed time, and feed in long,
 * negative and zero values. Each test builds its own TimeState, but the static Time functions read
 * one shared current pointer, which the last test sets and clears again.
 */
#include <gtest/gtest.h>

#include "platform/log/LogSinks.h"
#include "platform/time/Time.h"
#include "platform/time/TimeState.h"

namespace tessary {
namespace {

// Runs the fixed steps due in the current frame and returns their number. It must follow
// BeginFrame, which supplies the time to consume. While a step is open, deltaTime() and time()
// have to report the fixed values, so code called from a step needs no special case. EndFixedSteps
// is called even when no step was due.
int CountFixedSteps(TimeState& time) {
    int steps = 0;
    while (time.BeginFixedStep()) {
        EXPECT_DOUBLE_EQ(time.deltaTime(), time.fixedDeltaTime());
        EXPECT_DOUBLE_EQ(time.time(), time.fixedTime());
        ++steps;
    }
    time.EndFixedSteps();
    return steps;
}

TEST(TimeState, FrameAdvancesScaledAndUnscaledTime) {
    TimeState time(std::make_shared<ManualClock>());
    EXPECT_EQ(time.frameCount(), 0);
    EXPECT_EQ(time.time(), 0.0);
    time.SetTimeScale(0.5);
    time.BeginFrame(0.1);
    time.BeginFrame(0.1);
    EXPECT_EQ(time.frameCount(), 2);
    EXPECT_DOUBLE_EQ(time.deltaTime(), 0.05);
    EXPECT_DOUBLE_EQ(time.time(), 0.1);
    EXPECT_DOUBLE_EQ(time.unscaledDeltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(time.unscaledTime(), 0.2);
}

TEST(TimeState, LongFrameIsCappedByMaximumDeltaTime) {
    TimeState time(std::make_shared<ManualClock>());
    time.BeginFrame(2.0);
    // The cap applies to the scaled delta alone; the unscaled one keeps the full two seconds.
    EXPECT_DOUBLE_EQ(time.unscaledDeltaTime(), 2.0);
    EXPECT_DOUBLE_EQ(time.deltaTime(), TimeState::kDefaultMaximumDeltaTime);
    // 0.3333333 / 0.02 = 16.67: a two-second hitch runs 16 steps, not 100.
    EXPECT_EQ(CountFixedSteps(time), 16);
}

TEST(TimeState, FixedStepCountsFollowScaledTime) {
    struct Case {
        double timeScale;
        double frameDelta;
        int frames;
        std::vector<int> expectedSteps;
    };
    const Case cases[] = {
        {1.0, 0.01, 4, {0, 1, 0, 1}},  // short frames: a step every other frame
        {1.0, 0.05, 3, {2, 3, 2}},     // 0.05, 0.10, 0.15 -> 2, 5, 7 steps in total
        {1.0, 0.02, 3, {1, 1, 1}},     // exactly one step per frame despite rounding
        {0.5, 0.02, 4, {0, 1, 0, 1}},  // half speed halves the steps
        {0.0, 0.5, 2, {0, 0}},         // paused: no steps
    };
    for (const Case& c : cases) {
        // A new state per case keeps leftover fixed time from leaking into the next one.
        TimeState time(std::make_shared<ManualClock>());
        time.SetTimeScale(c.timeScale);
        std::vector<int> steps;
        for (int i = 0; i < c.frames; ++i) {
            time.BeginFrame(c.frameDelta);
            // Time short of a full step carries over: 0.05 s gives 2 steps and leaves 0.01, so the
            // next frame has 0.06 and gives 3.
            steps.push_back(CountFixedSteps(time));
        }
        EXPECT_EQ(steps, c.expectedSteps) << "scale " << c.timeScale << " delta " << c.frameDelta;
    }
}

TEST(TimeState, InvalidSettingsAreRejectedWithAnError) {
    ScopedLogCapture capture;
    TimeState time(std::make_shared<ManualClock>());
    time.SetFixedDeltaTime(0.0);
    time.SetMaximumDeltaTime(-1.0);
    time.SetTimeScale(-2.0);
    EXPECT_EQ(time.fixedDeltaTime(), TimeState::kDefaultFixedDeltaTime);
    EXPECT_EQ(time.maximumDeltaTime(), TimeState::kDefaultMaximumDeltaTime);
    // A negative scale becomes 0, whereas the two rejected settings above keep their defaults. All
    // three log an error.
    EXPECT_EQ(time.timeScale(), 0.0);
    EXPECT_EQ(capture->Count(LogLevel::Error), 3u);
    time.BeginFrame(-1.0);  // a clock going backwards never moves time back
    EXPECT_EQ(time.unscaledTime(), 0.0);
}

TEST(TimeState, RealtimeReadsTheInjectedClockLive) {
    auto clock = std::make_shared<ManualClock>(100.0);
    TimeState time(clock);
    clock->Advance(1.5);
    // Real time counts from the clock's reading at construction, 101.5 - 100, and needs no
    // BeginFrame.
    EXPECT_DOUBLE_EQ(time.realtimeSinceStartup(), 1.5);
}

TEST(Time, StaticAccessReadsTheCurrentState) {
    TimeState time(std::make_shared<ManualClock>());
    EXPECT_EQ(Time::frameCount(), 0);
    Time::SetTimeScale(3.0);  // ignored without a current state
    // Without a current state reads return defaults, and the 3.0 set above is not remembered.
    EXPECT_EQ(Time::timeScale(), 1.0);
    TimeState::SetCurrent(&time);
    Time::SetTimeScale(2.0);
    time.BeginFrame(0.25);
    EXPECT_DOUBLE_EQ(Time::deltaTime(), 0.5);
    EXPECT_EQ(Time::frameCount(), 1);
    // The static pointer refers to a local object, so it must be cleared before that object goes
    // out of scope.
    TimeState::SetCurrent(nullptr);
    EXPECT_EQ(Time::deltaTime(), 0.0);
}

}  // namespace
}  // namespace tessary
