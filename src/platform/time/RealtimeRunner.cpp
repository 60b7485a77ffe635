/*
 * Drives a frame callback either back to back with a fixed delta or paced against the clock, until
 * a quit request or the frame limit ends it.
 */
#include "platform/time/RealtimeRunner.h"

namespace tessary {

long long RealtimeRunner::Run(const std::function<void(double)>& frame, long long maxFrames) {
    quitRequested_ = false;
    long long frames = 0;
    if (maxFrames == 0) return 0;

    if (fixedStep_ > 0.0) {
        while (true) {
            frame(fixedStep_);
            ++frames;
            // A negative maxFrames never equals the count, so only a quit ends the loop.
            if (quitRequested_ || frames == maxFrames) return frames;
        }
    }

    const double interval = targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 0.0;
    double previousStart = clock_->RealtimeSeconds();
    double nextDue = previousStart;
    while (true) {
        const double start = clock_->RealtimeSeconds();
        const double delta = frames == 0 ? interval : start - previousStart;
        previousStart = start;
        frame(delta);
        ++frames;
        if (quitRequested_ || frames == maxFrames) return frames;
        if (interval <= 0.0) continue;
        // Advancing from the due time, not from now, keeps small oversleeps from adding up.
        nextDue += interval;
        const double now = clock_->RealtimeSeconds();
        if (now < nextDue) {
            clock_->Sleep(nextDue - now);
        } else if (now - nextDue > interval) {
            nextDue = now;
        }
    }
}

}  // namespace tessary
