#pragma once
// Internal: the state and timing engine shared by value tweens and sequences. Users go through
// the handles in Tween.h; only the manager, the handles and the value/sequence cores include this.
//
// Time model (one tween, delay d, duration T, loops L, L < 0 infinite):
//
//   |<-- delay d -->|<-- loop 0 (T) -->|<-- loop 1 (T) -->| ... |<-- loop L-1 -->|
//   0               d                                                         d + L*T
//   delayElapsed ---^   elapsed = played time (delay excluded, loops included) ---^
//
// - An update adds dt to the delay until it has run out; the rest of that dt already plays.
// - The tween ends in the first update where delay + elapsed >= d + L*T - kTimeTolerance; the end
//   value is applied and completion fires in that update.
// - Overshoot carries over: a loop boundary crossed mid-update starts the next loop at
//   elapsed - k*T, not at 0, so loop timing never drifts with the frame rate. A boundary hit
//   exactly starts the next loop (its position is 0).
// - One update fires OnStepComplete at most once, even when dt spans several loops.
// - Callback order in one update: OnStart (first update after the delay), OnUpdate,
//   OnStepComplete, OnComplete, then OnKill when the tween auto-kills.
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

namespace tessary {

class TweenManager;

namespace tween_detail {

// Time comparisons allow this much rounding (the task scheduler uses the same tolerance), so
// ten updates of 0.1 s complete a 1 s tween even though the double sum is 0.9999999999999999.
inline constexpr double kTimeTolerance = 1e-9;

// Seconds given as float, taken at their shortest decimal value (0.2f is 0.2 s, not
// 0.20000000298 s), so that float durations and double frame deltas meet where a reader expects.
// Negative and NaN give 0; infinity stays infinity.
double Seconds(float value);

// One pool per kind; the value kinds also name the type a From() value must have.
enum class CoreKind : std::uint8_t {
    Float,
    Double,
    Int,
    Vector2,
    Vector3,
    Color,
    Quaternion,
    Euler,
    Sequence
};
inline constexpr int kCoreKindCount = 9;

// Which callbacks a move fires: All when playing forwards, UpdateOnly when a sequence plays a
// nested tween backwards, None for silent rewinds.
enum class Events : std::uint8_t { None, UpdateOnly, All };

class SequenceCore;

class TweenCore {
public:
    explicit TweenCore(CoreKind k) : kind(k) {}
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Fields are ordered by use: what every update reads comes first, so a frame over many tweens
    // touches few cache lines; callbacks and the id live in a block allocated on first use (and
    // kept when the object is recycled).

    // State and settings read by every update.
    bool inUse = false;
    bool killed = false;
    bool playing = true;
    bool unscaled = false;
    bool complete = false;
    bool startupDone = false;
    bool started = false;
    bool autoKill = true;
    bool relative = false;
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    const CoreKind kind;
    int loops = 1;
    float easeParam = kEaseDefaultParam;
    float easePeriod = kEaseDefaultParam;
    double delay = 0.0;
    double duration = 0.0;
    double inverseDuration = 0.0;  // 1 / duration (0 for 0), set at start-up
    double delayElapsed = 0.0;
    double elapsed = 0.0;
    std::int64_t loopIndex = 0;
    double position = 0.0;
    TweenTarget target;
    SequenceCore* parent = nullptr;

    struct Extras {
        TweenCallback onStart, onUpdate, onStepComplete, onComplete, onKill;
        TweenId id;
    };
    std::unique_ptr<Extras> extras;
    Extras& EnsureExtras() {
        if (!extras) extras = std::make_unique<Extras>();
        return *extras;
    }

    // Identity: the slot is fixed for the object's life; the generation changes at every kill,
    // which invalidates all handles to the previous use.
    TweenManager* manager = nullptr;
    std::uint32_t slot = 0;
    std::uint32_t generation = 1;

    // The target was set and has died: nothing may call the accessors any more.
    bool TargetGone() const { return target.IsSet() && !target.Alive(); }

    double FullDuration() const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : duration * loops;
    }
    // Delay plus all loops: the length a sequence reserves for this tween.
    double OuterDuration() const { return delay + FullDuration(); }

    // A top-level update by dt seconds of this tween's clock.
    void Advance(double dt);
    // Moves to played time t (delay excluded) and renders it.
    void Goto(double t, Events events);
    // A move driven by the parent sequence; localTime includes this tween's delay.
    void GotoChild(double localTime, Events events);
    // Back to the start state (start values applied when already started), without callbacks.
    void RewindState(bool resetStarted);

    void Kill(bool complete);
    void Complete();
    void Restart(bool includeDelay);

    // Calls cb, logging (never propagating) an exception it throws.
    void Fire(const TweenCallback& cb);
    // Fires one of the Extras callbacks when set.
    void FireExtra(TweenCallback Extras::*which) {
        if (extras && extras.get()->*which) Fire(extras.get()->*which);
    }
    // Back to the state of a freshly created tween; releases callbacks and accessors.
    virtual void ResetForReuse();
    // Marks nested tweens killed (their handles go inactive with the sequence's), without callbacks.
    virtual void KillNested() {}

protected:
    // Reads the start values on the first move (a failing getter throws to the caller).
    virtual void Startup() = 0;
    // Shows the state (loopIndex, position); the previous state is passed for sequences.
    virtual void Render(std::int64_t fromLoop, double fromPos, Events events) = 0;
    // Shows the start state.
    virtual void RenderStart(bool resetStarted) = 0;

private:
    void GotoEnd();
};

}  // namespace tween_detail
}  // namespace tessary
