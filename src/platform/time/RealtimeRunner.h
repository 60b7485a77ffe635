#pragma once
// Runs the frame loop of the headless client.
//
// Real-time mode (the default): frames are paced at the target frame rate (default 60 per second).
// Frame k is due at start + k / rate; after a frame the runner sleeps until the next due time. When a
// frame overruns by more than one whole interval the schedule restarts from now instead of running a
// burst of catch-up frames. Each frame receives the real time elapsed since the previous frame began
// (the first frame receives one interval). A target of -1 (any value <= 0) is unlimited: no sleeping,
// and the first frame receives 0.
//
// Fixed-step mode (SetFixedStep(dt) with dt > 0): frames run back to back as fast as possible and
// each receives exactly dt, so a run is reproducible whatever the machine's speed.
//
// The loop ends after the frame during which RequestQuit() was called, or after maxFrames frames.
#include <functional>

#include "platform/time/Clock.h"

namespace tessary {

class RealtimeRunner {
public:
    static constexpr int kDefaultTargetFrameRate = 60;

    explicit RealtimeRunner(Clock& clock) : clock_(&clock) {}

    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    int targetFrameRate() const { return targetFrameRate_; }

    // dt > 0 selects fixed-step mode with that delta; 0 (or less) returns to real-time pacing.
    void SetFixedStep(double deltaSeconds) { fixedStep_ = deltaSeconds > 0.0 ? deltaSeconds : 0.0; }
    double fixedStep() const { return fixedStep_; }

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Calls frame(deltaSeconds) until a quit is requested or maxFrames frames ran (maxFrames < 0: no
    // limit). Clears an earlier quit request first. Returns the number of frames run.
    long long Run(const std::function<void(double)>& frame, long long maxFrames = -1);

private:
    Clock* clock_;
    int targetFrameRate_ = kDefaultTargetFrameRate;
    double fixedStep_ = 0.0;
    bool quitRequested_ = false;
};

}  // namespace tessary
