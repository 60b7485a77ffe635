/*
 * Moves one tween through its delay, loops and end, and runs its callbacks. Advance uses up the
 * delay and hands the rest of the time step to Goto, which turns played time into a loop index and
 * position, stores them and calls the subclass's Render; a parent sequence reaches the same Goto
 * through GotoChild. A callback may kill the tween, so killed is tested again before more
 * callbacks fire. Kill hands the core to the manager, and ResetForReuse readies it for its next
 * use.
 */
#include "platform/tween/TweenCore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "platform/log/Log.h"
#include "platform/tween/TweenManager.h"

namespace tessary::tween_detail {

double Seconds(float value) {
    if (std::isnan(value) || value <= 0.0f) return 0.0;
    if (std::isinf(value)) return std::numeric_limits<double>::infinity();
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    // The widened float is only a fallback: from_chars leaves out untouched if it fails.
    double out = static_cast<double>(value);
    std::from_chars(text, written.ptr, out);
    return out;
}

void TweenCore::Advance(double dt) {
    if (!playing || complete || killed) return;
    if (TargetGone()) {
        Kill(false);
        return;
    }
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay - kTimeTolerance) return;
        // With delay 0.2, delayElapsed 0.15 and dt 0.1, the sum is 0.25 and the remaining 0.05 s
        // is played in this update.
        dt = std::max(0.0, delayElapsed - delay);
        delayElapsed = delay;
    }
    Goto(elapsed + dt, Events::All);
    if (!killed && complete && autoKill) Kill(false);
}

void TweenCore::Goto(double t, Events events) {
    if (!(t > 0.0)) t = 0.0;
    // A first forward move has to take the general path, because OnStart fires only there.
    if (startupDone && (started || events != Events::All)) {
        // The common step: inside the current loop, not at the end. Same result as the general
        // path below, without its loop arithmetic.
        const double pos = t - static_cast<double>(loopIndex) * duration;
        if (pos >= 0.0 && pos < duration - kTimeTolerance &&
            (loops < 0 || t < FullDuration() - kTimeTolerance)) {
            const double oldPos = position;
            elapsed = t;
            position = pos;
            complete = false;
            Render(loopIndex, oldPos, events);
            if (!killed && events != Events::None) FireExtra(&Extras::onUpdate);
            return;
        }
    }
    if (!startupDone) {
        Startup();
        // Set after Startup returns, so a getter that throws leaves the tween not started up.
        startupDone = true;
        inverseDuration = duration > 0.0 ? 1.0 / duration : 0.0;
    }
    if (!started && events == Events::All) {
        started = true;
        FireExtra(&Extras::onStart);
        if (killed) return;
    }

    const bool ends = loops >= 0 && t >= FullDuration() - kTimeTolerance;
    std::int64_t newLoop;
    double newPos;
    if (ends) {
        t = FullDuration();
        // The end is shown as the last loop at full length, not as the start of one more: 3 loops
        // end at index 2 with position equal to duration.
        newLoop = std::max(loops, 1) - 1;
        newPos = duration;
    } else if (duration <= 0.0) {
        // Infinite loops of nothing: each forward move is one loop.
        newLoop = loopIndex + (events == Events::All ? 1 : 0);
        newPos = 0.0;
    } else {
        // Loop k has begun once t >= k * duration - tolerance. The product with the inverse can
        // be one off at a boundary; the position check puts it right.
        double loopsDone = std::min(std::floor((t + kTimeTolerance) * inverseDuration), 4.0e18);
        double pos = t - loopsDone * duration;
        if (pos >= duration - kTimeTolerance) {
            loopsDone += 1.0;
            pos -= duration;
        } else if (pos < -kTimeTolerance && loopsDone > 0.0) {
            loopsDone -= 1.0;
            pos += duration;
        }
        newLoop = static_cast<std::int64_t>(loopsDone);
        newPos = std::clamp(pos, 0.0, duration);
    }

    const std::int64_t oldLoop = loopIndex;
    const double oldPos = position;
    const bool wasComplete = complete;
    // The new state is stored before Render and the callbacks run, so queries made from them see
    // the move as done.
    elapsed = t;
    loopIndex = newLoop;
    position = newPos;
    complete = ends;

    Render(oldLoop, oldPos, events);
    if (killed || events == Events::None) return;
    FireExtra(&Extras::onUpdate);
    if (killed || events != Events::All) return;
    // Reaching the end does not raise the loop index (a single loop stays at 0), so the last
    // OnStepComplete depends on this flag.
    const bool justEnded = ends && !wasComplete;
    if (newLoop > oldLoop || justEnded) {
        FireExtra(&Extras::onStepComplete);
        if (killed) return;
    }
    if (justEnded) FireExtra(&Extras::onComplete);
}

void TweenCore::GotoChild(double localTime, Events events) {
    // A nested tween whose target is gone stays where it is: its setter is never called again.
    if (TargetGone()) return;
    const double t = localTime - delay;
    if (t < 0.0) {
        // Inside the nested tween's delay: only a tween that already played goes back to its start.
        if (startupDone && elapsed > 0.0) Goto(0.0, events == Events::All ? Events::UpdateOnly : events);
        return;
    }
    Goto(t, events);
}

void TweenCore::RewindState(bool resetStarted) {
    if (startupDone && !TargetGone()) {
        loopIndex = 0;
        position = 0.0;
        elapsed = 0.0;
        complete = false;
        RenderStart(resetStarted);
    }
    delayElapsed = 0.0;
    if (resetStarted) started = false;
}

void TweenCore::GotoEnd() {
    delayElapsed = delay;
    // An infinite tween completes at the end of the loop it is playing.
    const int savedLoops = loops;
    // A finite count makes FullDuration finite for the jump: in loop index 3 with duration 2,
    // loops becomes 4 and the target time is 8 s.
    if (loops < 0) loops = static_cast<int>(std::min<std::int64_t>(loopIndex + 1, 1 << 30));
    Goto(FullDuration(), Events::All);
    loops = savedLoops;
}

void TweenCore::Kill(bool withComplete) {
    if (killed) return;
    if (withComplete && !complete && !TargetGone()) {
        GotoEnd();
        if (killed) return;
    }
    // Killed and generation change before OnKill fires, so handles already read as inactive inside
    // it and a second Kill returns at once. Retire must leave extras intact, because OnKill is
    // read from there afterwards.
    killed = true;
    ++generation;
    KillNested();
    manager->Retire(this);
    FireExtra(&Extras::onKill);
}

void TweenCore::Complete() {
    if (killed || complete) return;
    if (TargetGone()) {
        Kill(false);
        return;
    }
    GotoEnd();
    if (!killed && autoKill) Kill(false);
}

void TweenCore::Restart(bool includeDelay) {
    if (killed) return;
    RewindState(true);
    // RewindState has just cleared the delay clock; setting it to the full delay makes the next
    // Advance play at once.
    if (!includeDelay) delayElapsed = delay;
    playing = true;
}

void TweenCore::Fire(const TweenCallback& cb) {
    if (!cb) return;
    // Enter and leave must stay paired: a depth left above 0 would make the manager refuse later
    // updates. Catching everything the callback throws ensures that LeaveCallback is reached.
    manager->EnterCallback();
    try {
        cb();
    } catch (const std::exception& e) {
        Log::ErrorF("Tween callback failed: {0}", e.what());
    } catch (...) {
        Log::Error("Tween callback failed: unknown exception");
    }
    manager->LeaveCallback();
}

// Slot, manager and generation are deliberately not reset. The generation has to carry over, or an
// old handle to this slot could match the next tween placed in it.
void TweenCore::ResetForReuse() {
    delay = 0.0;
    duration = 0.0;
    loops = 1;
    loopType = LoopType::Restart;
    ease = kDefaultEase;
    easeParam = kEaseDefaultParam;
    easePeriod = kEaseDefaultParam;
    autoKill = true;
    unscaled = false;
    relative = false;
    target = TweenTarget();
    if (extras) *extras = Extras();
    inverseDuration = 0.0;
    inUse = false;
    playing = true;
    startupDone = false;
    started = false;
    complete = false;
    killed = false;
    parent = nullptr;
    delayElapsed = 0.0;
    elapsed = 0.0;
    loopIndex = 0;
    position = 0.0;
}

}  // namespace tessary::tween_detail
