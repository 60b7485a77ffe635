#pragma once
// Handles to tweens: Tween (any tween), Tweener (a value tween) and Sequence.
//
// A handle is a checked reference (manager, slot, generation). Once its tween is killed -
// by Kill, by finishing with auto-kill on, by KillAll or because its target died - the handle
// reads as inactive: queries return defaults and every setting or control call does nothing.
// Handles are cheap values; keep them in fields and test IsActive().
//
// Settings chain engine-style and apply at once:
//   manager.To(get, set, 10.0f, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f).OnComplete(done);
// Delay, loops and duration of a tween inside a sequence are read when it is added, so configure
// a tween before adding it. A nested tween is controlled by its sequence: Kill, Complete, Pause,
// Play, Restart and Rewind on it are refused with a warning.
#include <concepts>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

namespace tessary {

class TweenManager;
struct Vector2;
struct Vector3;
struct Color;
struct Quaternion;

namespace tween_detail {
class TweenCore;
}

class TweenRef {
public:
    TweenRef() = default;

    // False once the tween has been killed (and always for a default-constructed handle).
    bool IsActive() const;
    // Active, not paused and not complete (a tween waiting for its delay is playing).
    bool IsPlaying() const;
    // Active and at its end (only observable with SetAutoKill(false)).
    bool IsComplete() const;
    // Active and owned by a sequence.
    bool IsNested() const;
    // Played time in seconds, delay excluded; with includeLoops false, within the current loop.
    float Elapsed(bool includeLoops = true) const;
    // One loop, or all loops (infinity for infinite loops), delay excluded.
    float Duration(bool includeLoops = true) const;
    float Delay() const;
    // -1 for infinite.
    int Loops() const;
    int CompletedLoops() const;

    // Kills the tween: with complete, it first jumps to its end, firing OnUpdate, OnStepComplete
    // and OnComplete; then OnKill fires. Without complete, values stay where they are.
    void Kill(bool complete = false);
    // Jumps to the end (an infinite tween ends its current loop) and fires completion; kills the
    // tween when auto-kill is on.
    void Complete();
    void Pause();
    void Play();
    // Back to the start values (applied at once) and playing; with includeDelay the delay runs
    // again. OnStart fires again on the next start. Works on a complete tween kept alive with
    // SetAutoKill(false).
    void Restart(bool includeDelay = true);
    // Back to the start values, paused.
    void Rewind();

    friend bool operator==(const TweenRef& a, const TweenRef& b) {
        return a.manager_ == b.manager_ && a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }

protected:
    TweenRef(TweenManager* manager, std::uint32_t slot, std::uint32_t generation)
        : manager_(manager), slot_(slot), generation_(generation) {}

    // The live tween, or null.
    tween_detail::TweenCore* Core() const;
    // The live top-level tween, or null with a warning naming `what` for a nested one.
    tween_detail::TweenCore* TopCore(const char* what) const;

    void SetEaseImpl(Ease ease, float overshootOrAmplitude, float period);
    void SetDelayImpl(float delay);
    void SetLoopsImpl(int loops, LoopType type);
    void SetAutoKillImpl(bool autoKill);
    void SetUnscaledImpl(bool unscaled);
    void SetTargetImpl(const TweenTarget& target);
    void SetIdImpl(TweenId id);
    void SetRelativeImpl(bool relative);
    enum class CallbackSlot { Start, Update, StepComplete, Complete, Kill };
    void SetCallbackImpl(CallbackSlot which, TweenCallback callback);

    TweenManager* manager_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;

    friend class TweenManager;
    friend class Sequence;
};

template <class Self>
class TweenSettings : public TweenRef {
public:
    TweenSettings() = default;

    // Ease::Unset means the default ease (OutQuad). overshootOrAmplitude: Back's overshoot or
    // Elastic's amplitude; period: Elastic's period (NaN = the family's default).
    Self& SetEase(Ease ease, float overshootOrAmplitude = kEaseDefaultParam,
                  float period = kEaseDefaultParam) {
        SetEaseImpl(ease, overshootOrAmplitude, period);
        return self();
    }
    // Seconds before the tween starts (negative or NaN = 0).
    Self& SetDelay(float delay) {
        SetDelayImpl(delay);
        return self();
    }
    // Number of loops; -1 (any negative) is infinite, 0 counts as 1.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return self();
    }
    // Off: a finished tween stays alive (complete) until killed, so it can be restarted.
    Self& SetAutoKill(bool autoKill = true) {
        SetAutoKillImpl(autoKill);
        return self();
    }
    // True: the tween runs on unscaled time (keeps moving with time scale 0).
    Self& SetUpdate(bool isIndependentUpdate) {
        SetUnscaledImpl(isIndependentUpdate);
        return self();
    }
    Self& SetUnscaled(bool unscaled = true) {
        SetUnscaledImpl(unscaled);
        return self();
    }
    Self& SetTarget(const TweenTarget& target) {
        SetTargetImpl(target);
        return self();
    }
    // A plain identity key (no liveness check).
    Self& SetTarget(std::uint64_t key) {
        SetTargetImpl(TweenTarget(key));
        return self();
    }
    // Anything with a MakeTweenTarget(h) overload found by argument-dependent lookup (scene
    // object and component handles: the tween is then killed when the object is destroyed).
    template <class H>
    requires requires(const H& h) {
        { MakeTweenTarget(h) } -> std::convertible_to<TweenTarget>;
    }
    Self& SetTarget(const H& handle) {
        SetTargetImpl(MakeTweenTarget(handle));
        return self();
    }
    Self& SetId(std::int64_t id) {
        SetIdImpl(TweenId(id));
        return self();
    }
    Self& SetId(std::string id) {
        SetIdImpl(TweenId(std::move(id)));
        return self();
    }
    // The end value is an offset from the start value read when the tween starts.
    Self& SetRelative(bool relative = true) {
        SetRelativeImpl(relative);
        return self();
    }
    // Once, when the tween first plays after its delay (again after Restart).
    Self& OnStart(TweenCallback cb) { return Callback(CallbackSlot::Start, std::move(cb)); }
    // After every update that moved the tween.
    Self& OnUpdate(TweenCallback cb) { return Callback(CallbackSlot::Update, std::move(cb)); }
    // At the end of each loop (at most once per update), the last one included.
    Self& OnStepComplete(TweenCallback cb) { return Callback(CallbackSlot::StepComplete, std::move(cb)); }
    // When the tween reaches its end (not when killed without completion).
    Self& OnComplete(TweenCallback cb) { return Callback(CallbackSlot::Complete, std::move(cb)); }
    // When the tween is killed, whatever the reason, finishing with auto-kill included.
    Self& OnKill(TweenCallback cb) { return Callback(CallbackSlot::Kill, std::move(cb)); }

protected:
    using TweenRef::TweenRef;
    explicit TweenSettings(const TweenRef& ref) : TweenRef(ref) {}

private:
    Self& self() { return static_cast<Self&>(*this); }
    Self& Callback(CallbackSlot which, TweenCallback cb) {
        SetCallbackImpl(which, std::move(cb));
        return self();
    }
};

// Any tween (a value tween or a sequence).
class Tween final : public TweenSettings<Tween> {
public:
    Tween() = default;
    Tween(const TweenRef& ref) : TweenSettings<Tween>(ref) {}
};

// A value tween.
class Tweener final : public TweenSettings<Tweener> {
public:
    Tweener() = default;

    // Plays from the end value to the current one: the current value becomes the end, the
    // end value (or current + end value with isRelative) becomes the start and is applied at
    // once. Only before the tween has started.
    Tweener& From(bool isRelative = false);
    // The same with an explicit start value; its type must be the tween's (Vector3 for Euler
    // rotations, Vector2/Vector3 for axis tweens, Color for alpha tweens).
    Tweener& From(float value, bool isRelative = false);
    Tweener& From(double value, bool isRelative = false);
    Tweener& From(int value, bool isRelative = false);
    Tweener& From(const Vector2& value, bool isRelative = false);
    Tweener& From(const Vector3& value, bool isRelative = false);
    Tweener& From(const Color& value, bool isRelative = false);
    Tweener& From(const Quaternion& value, bool isRelative = false);
    // Rounds every component given to the setter to the nearest integer (halves to even).
    Tweener& SetSnapping(bool snapping = true);

private:
    using TweenSettings<Tweener>::TweenSettings;
    Tweener& FromImpl(int kind, const void* value, bool isRelative);
    friend class TweenManager;
};

// A timeline of tweens and callbacks (see SequenceCore.h for the play rules). Items can be added
// until the sequence first plays; a tween can be added to one sequence only, before it starts.
class Sequence final : public TweenSettings<Sequence> {
public:
    Sequence() = default;

    // At the end of the sequence.
    Sequence& Append(const TweenRef& tween);
    // At the start of the item added last (so both play together).
    Sequence& Join(const TweenRef& tween);
    // At `atPosition` seconds.
    Sequence& Insert(float atPosition, const TweenRef& tween);
    // At the start; everything else moves back by the tween's length.
    Sequence& Prepend(const TweenRef& tween);
    Sequence& AppendInterval(float interval);
    Sequence& PrependInterval(float interval);
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& InsertCallback(float atPosition, TweenCallback callback);
    Sequence& PrependCallback(TweenCallback callback);

private:
    using TweenSettings<Sequence>::TweenSettings;
    enum class Place { End, Join, At, Front };
    Sequence& Add(Place place, float at, const TweenRef& tween, const char* what);
    friend class TweenManager;
};

}  // namespace tessary
