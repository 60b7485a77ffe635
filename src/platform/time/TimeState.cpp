/*
 * Advances one world's time. BeginFrame adds the frame's delta to the scaled and unscaled totals,
 * then the caller repeats BeginFixedStep until it returns false, letting fixed time catch up with
 * scaled time. The setters check their input and log bad values.
 */
#include "platform/time/TimeState.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace tessary {
namespace {

TimeState* gCurrent = nullptr;

}  // namespace

TimeState::TimeState(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      realtimeOrigin_(clock_->RealtimeSeconds()) {}

void TimeState::BeginFrame(double unscaledDeltaSeconds) {
    const double raw =
        std::isfinite(unscaledDeltaSeconds) && unscaledDeltaSeconds > 0.0 ? unscaledDeltaSeconds : 0.0;
    inFixedStep_ = false;
    ++frameCount_;
    unscaledDeltaTime_ = raw;
    unscaledTime_ += raw;
    // The cap applies before the scale: a 1 s delta with a 0.25 s cap and scale 2 gives 0.5 s.
    deltaTime_ = std::min(raw, maximumDeltaTime_) * timeScale_;
    time_ += deltaTime_;
}

bool TimeState::BeginFixedStep() {
    // Time short of a full step carries over: from zero, 0.05 s with 0.02 s steps runs two and
    // leaves 0.01 s for later frames.
    if (!Reached(time_, fixedTime_ + fixedDeltaTime_)) {
        inFixedStep_ = false;
        return false;
    }
    fixedTime_ += fixedDeltaTime_;
    inFixedStep_ = true;
    return true;
}

double TimeState::realtimeSinceStartup() const { return clock_->RealtimeSeconds() - realtimeOrigin_; }

void TimeState::SetTimeScale(double scale) {
    if (!std::isfinite(scale) || scale < 0.0 || scale > kMaximumTimeScale) {
        Log::Error(Format("Time.timeScale is out of range ({0}); it must be between 0 and 100.", scale));
        // NaN and infinity keep the old scale; a finite 150 is clamped to 100.
        if (!std::isfinite(scale)) return;
        scale = std::clamp(scale, 0.0, kMaximumTimeScale);
    }
    timeScale_ = scale;
}

void TimeState::SetFixedDeltaTime(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        Log::Error(Format("Time.fixedDeltaTime must be positive, got {0}", seconds));
        return;
    }
    fixedDeltaTime_ = seconds;
}

void TimeState::SetMaximumDeltaTime(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        Log::Error(Format("Time.maximumDeltaTime must be positive, got {0}", seconds));
        return;
    }
    maximumDeltaTime_ = seconds;
}

TimeState* TimeState::Current() { return gCurrent; }

void TimeState::SetCurrent(TimeState* state) { gCurrent = state; }

}  // namespace tessary
