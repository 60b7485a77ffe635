#pragma once
// The clock state of one world: scaled and unscaled frame time, fixed steps and the frame count.
//
// A frame starts with BeginFrame(unscaledDelta):
//   unscaledDeltaTime = unscaledDelta            unscaledTime += unscaledDelta
//   deltaTime = min(unscaledDelta, maximumDeltaTime) * timeScale      time += deltaTime
//   frameCount += 1
// so the first frame has frameCount 1 and before any frame every value is 0. A time-scale change
// takes effect from the next frame.
//
// Fixed steps follow scaled time: while fixedTime + fixedDeltaTime has been reached by time, one
// step runs and fixedTime advances by fixedDeltaTime. Because deltaTime is capped by maximumDeltaTime,
// a long frame runs at most about maximumDeltaTime * timeScale / fixedDeltaTime steps; a time scale of
// 0 runs none. Inside a step (between BeginFixedStep and EndFixedSteps) deltaTime() reads
// fixedDeltaTime and time() reads fixedTime, as physics-step code expects.
//
// "Reached" comparisons allow 1e-9 s so that deltas that add up to a due time in decimal (10 frames
// of 0.1 s reaching 1.0) count as reaching it despite binary rounding.
//
// Times are doubles in seconds; real time comes from the injected Clock.
#include <memory>

#include "platform/time/Clock.h"

namespace tessary {

class TimeState {
public:
    static constexpr double kDefaultFixedDeltaTime = 0.02;
    static constexpr double kDefaultMaximumDeltaTime = 0.3333333;
    static constexpr double kMaximumTimeScale = 100.0;
    static constexpr double kTolerance = 1e-9;

    // A null clock means the system clock. Real time since start-up counts from construction.
    explicit TimeState(std::shared_ptr<Clock> clock = nullptr);

    // True when `now` has reached `due` (within kTolerance).
    static bool Reached(double now, double due) { return now >= due - kTolerance; }

    // Starts a frame; a negative or non-finite delta counts as 0.
    void BeginFrame(double unscaledDeltaSeconds);
    // Enters the next fixed step when one is due (advancing fixedTime); false when none is left.
    bool BeginFixedStep();
    // Leaves fixed-step mode after the last step of the frame.
    void EndFixedSteps() { inFixedStep_ = false; }

    double deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    // The frame's scaled values, even inside a fixed step.
    double frameDeltaTime() const { return deltaTime_; }
    double frameTime() const { return time_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    // Live reading of the clock, seconds since this state was created.
    double realtimeSinceStartup() const;
    double timeScale() const { return timeScale_; }
    double fixedDeltaTime() const { return fixedDeltaTime_; }
    double fixedTime() const { return fixedTime_; }
    double maximumDeltaTime() const { return maximumDeltaTime_; }
    long long frameCount() const { return frameCount_; }
    bool inFixedTimeStep() const { return inFixedStep_; }

    // Clamped to [0, 100]; an out-of-range or non-finite value logs an error.
    void SetTimeScale(double scale);
    // Must be positive and finite; otherwise an error is logged and the value is kept.
    void SetFixedDeltaTime(double seconds);
    void SetMaximumDeltaTime(double seconds);

    Clock& clock() const { return *clock_; }
    const std::shared_ptr<Clock>& sharedClock() const { return clock_; }

    // The state read by the static Time accessors (set by the world that is current); may be null.
    static TimeState* Current();
    static void SetCurrent(TimeState* state);

private:
    std::shared_ptr<Clock> clock_;
    double realtimeOrigin_ = 0.0;
    double deltaTime_ = 0.0;
    double time_ = 0.0;
    double unscaledDeltaTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double timeScale_ = 1.0;
    double fixedDeltaTime_ = kDefaultFixedDeltaTime;
    double fixedTime_ = 0.0;
    double maximumDeltaTime_ = kDefaultMaximumDeltaTime;
    long long frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace tessary
