/*
 * Implements the handles through which callers steer tweens and build sequences. A handle holds a
 * manager, a slot and a generation, and looks its tween up afresh on each call, so a dead handle
 * answers zero or false or does nothing. Playback control goes through TopCore, which turns nested
 * tweens away, while the settings use Core and reach nested ones too. From needs a tween that has
 * not started, and the Sequence methods ask the manager's CanNest before they touch the timeline.
 */
#include "platform/tween/Tween.h"

#include <cmath>
#include <limits>

#include "platform/log/Log.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/tween/SequenceCore.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueCore.h"

namespace tessary {

using tween_detail::CoreKind;
using tween_detail::SequenceCore;
using tween_detail::TweenCore;
using tween_detail::ValueCoreBase;

using tween_detail::Seconds;

TweenCore* TweenRef::Core() const { return manager_ ? manager_->Resolve(slot_, generation_) : nullptr; }

// Null means either a dead handle, which is silent, or a nested tween, which is logged; callers
// treat both as nothing to do.
TweenCore* TweenRef::TopCore(const char* what) const {
    TweenCore* core = Core();
    if (core != nullptr && core->parent != nullptr) {
        Log::WarningF("Tween.{0} ignored: the tween is nested in a sequence, which controls it", what);
        return nullptr;
    }
    return core;
}

bool TweenRef::IsActive() const { return Core() != nullptr; }

bool TweenRef::IsPlaying() const {
    const TweenCore* core = Core();
    return core != nullptr && core->playing && !core->complete;
}

bool TweenRef::IsComplete() const {
    const TweenCore* core = Core();
    return core != nullptr && core->complete;
}

bool TweenRef::IsNested() const {
    const TweenCore* core = Core();
    return core != nullptr && core->parent != nullptr;
}

// position starts over with each loop: five seconds into three loops of 2 s, elapsed is 5 and
// position 1. On odd Yoyo loops position still counts up.
float TweenRef::Elapsed(bool includeLoops) const {
    const TweenCore* core = Core();
    if (core == nullptr) return 0.0f;
    return static_cast<float>(includeLoops ? core->elapsed : core->position);
}

float TweenRef::Duration(bool includeLoops) const {
    const TweenCore* core = Core();
    if (core == nullptr) return 0.0f;
    return static_cast<float>(includeLoops ? core->FullDuration() : core->duration);
}

float TweenRef::Delay() const {
    const TweenCore* core = Core();
    return core ? static_cast<float>(core->delay) : 0.0f;
}

// -1 means endless. SetLoopsImpl never stores 0, so 0 points to a dead handle.
int TweenRef::Loops() const {
    const TweenCore* core = Core();
    return core ? core->loops : 0;
}

int TweenRef::CompletedLoops() const {
    const TweenCore* core = Core();
    if (core == nullptr) return 0;
    if (core->complete) return core->loops;
    // loopIndex is 64-bit and an endless tween has no upper limit, so it is capped to fit an int.
    return static_cast<int>(std::min<std::int64_t>(core->loopIndex, std::numeric_limits<int>::max()));
}

// Operations that can reach setters or user callbacks run inside Guarded; Pause and Play only flip
// a flag and go without.
void TweenRef::Kill(bool complete) {
    if (TweenCore* core = TopCore("Kill")) manager_->Guarded(core, [&] { core->Kill(complete); });
}

void TweenRef::Complete() {
    if (TweenCore* core = TopCore("Complete")) manager_->Guarded(core, [&] { core->Complete(); });
}

void TweenRef::Pause() {
    if (TweenCore* core = TopCore("Pause")) core->playing = false;
}

void TweenRef::Play() {
    if (TweenCore* core = TopCore("Play")) core->playing = true;
}

void TweenRef::Restart(bool includeDelay) {
    if (TweenCore* core = TopCore("Restart")) manager_->Guarded(core, [&] { core->Restart(includeDelay); });
}

void TweenRef::Rewind() {
    if (TweenCore* core = TopCore("Rewind")) {
        manager_->Guarded(core, [&] {
            // Restart comes first, so that whatever it does to playing, the tween ends up paused.
            core->Restart(true);
            core->playing = false;
        });
    }
}

void TweenRef::SetEaseImpl(Ease ease, float overshootOrAmplitude, float period) {
    if (TweenCore* core = Core()) {
        // Storing the default here keeps Unset out of the core. NaN parameters are kept as they
        // are and resolved in EaseEvaluate.
        core->ease = ease == Ease::Unset ? kDefaultEase : ease;
        core->easeParam = overshootOrAmplitude;
        core->easePeriod = period;
    }
}

// A sequence measures a tween when it is added, so a delay set later no longer changes the item's
// place or length.
void TweenRef::SetDelayImpl(float delay) {
    if (TweenCore* core = Core()) core->delay = Seconds(delay);
}

void TweenRef::SetLoopsImpl(int loops, LoopType type) {
    if (TweenCore* core = Core()) {
        // -5 becomes -1 (endless), 0 becomes 1, and 3 stays 3.
        core->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        core->loopType = type;
    }
}

void TweenRef::SetAutoKillImpl(bool autoKill) {
    if (TweenCore* core = Core()) core->autoKill = autoKill;
}

void TweenRef::SetUnscaledImpl(bool unscaled) {
    if (TweenCore* core = Core()) core->unscaled = unscaled;
}

void TweenRef::SetTargetImpl(const TweenTarget& target) {
    if (TweenCore* core = Core()) core->target = target;
}

void TweenRef::SetIdImpl(TweenId id) {
    if (TweenCore* core = Core()) core->EnsureExtras().id = std::move(id);
}

void TweenRef::SetRelativeImpl(bool relative) {
    TweenCore* core = Core();
    if (core == nullptr) return;
    if (core->startupDone) {
        Log::Warning("Tween.SetRelative ignored: the tween has already started");
        return;
    }
    core->relative = relative;
}

// Each slot holds one callback: a second call replaces the first, and an empty one clears it.
void TweenRef::SetCallbackImpl(CallbackSlot which, TweenCallback callback) {
    TweenCore* core = Core();
    if (core == nullptr) return;
    TweenCore::Extras& extras = core->EnsureExtras();
    switch (which) {
        case CallbackSlot::Start:
            extras.onStart = std::move(callback);
            break;
        case CallbackSlot::Update:
            extras.onUpdate = std::move(callback);
            break;
        case CallbackSlot::StepComplete:
            extras.onStepComplete = std::move(callback);
            break;
        case CallbackSlot::Complete:
            extras.onComplete = std::move(callback);
            break;
        case CallbackSlot::Kill:
            extras.onKill = std::move(callback);
            break;
    }
}

// ---- Tweener

Tweener& Tweener::FromImpl(int kind, const void* value, bool isRelative) {
    TweenCore* core = Core();
    if (core == nullptr) return *this;
    // The cast below is valid only for value tweens, so a sequence has to leave here.
    if (core->kind == CoreKind::Sequence) return *this;
    auto* valueCore = static_cast<ValueCoreBase*>(core);
    if (core->startupDone || valueCore->fromApplied) {
        Log::Warning("Tweener.From ignored: the tween has already started or has a start value");
        return *this;
    }
    // The value arrives as an untyped pointer, and kind is the only clue to what it points at;
    // without this check FromValue could read it as the wrong type. From(2) on a float tween picks
    // the int overload and is refused.
    if (value != nullptr && static_cast<int>(valueCore->StoreKind()) != kind) {
        Log::Error("Tweener.From ignored: the value's type is not the tween's");
        return *this;
    }
    manager_->Guarded(core, [&] {
        if (value == nullptr)
            valueCore->FromEnd(isRelative);
        else
            valueCore->FromValue(value, isRelative);
    });
    return *this;
}

// A null value selects FromEnd; the -1 is never compared, as the kind check applies only when
// there is a value.
Tweener& Tweener::From(bool isRelative) { return FromImpl(-1, nullptr, isRelative); }
Tweener& Tweener::From(float v, bool r) { return FromImpl(static_cast<int>(CoreKind::Float), &v, r); }
Tweener& Tweener::From(double v, bool r) { return FromImpl(static_cast<int>(CoreKind::Double), &v, r); }
Tweener& Tweener::From(int v, bool r) { return FromImpl(static_cast<int>(CoreKind::Int), &v, r); }
Tweener& Tweener::From(const Vector2& v, bool r) {
    return FromImpl(static_cast<int>(CoreKind::Vector2), &v, r);
}
Tweener& Tweener::From(const Vector3& v, bool r) {
    return FromImpl(static_cast<int>(CoreKind::Vector3), &v, r);
}
Tweener& Tweener::From(const Color& v, bool r) { return FromImpl(static_cast<int>(CoreKind::Color), &v, r); }
Tweener& Tweener::From(const Quaternion& v, bool r) {
    return FromImpl(static_cast<int>(CoreKind::Quaternion), &v, r);
}

Tweener& Tweener::SetSnapping(bool snapping) {
    TweenCore* core = Core();
    if (core != nullptr && core->kind != CoreKind::Sequence)
        static_cast<ValueCoreBase*>(core)->snapping = snapping;
    return *this;
}

// ---- Sequence

Sequence& Sequence::Add(Place place, float at, const TweenRef& tween, const char* what) {
    TweenCore* core = Core();
    if (core == nullptr) return *this;
    TweenCore* child = tween.Core();
    if (child == nullptr) {
        Log::WarningF("Sequence.{0} ignored: the tween is not active", what);
        return *this;
    }
    // Asked before loops is changed, so a refused tween keeps its own loop count.
    if (!manager_->CanNest(core, child, what)) return *this;
    // Must come before the insert, which measures the tween with all its loops; an endless one
    // would have no usable length.
    if (child->loops < 0) {
        Log::WarningF("Sequence.{0}: a nested tween cannot loop forever; it plays one loop", what);
        child->loops = 1;
    }
    auto* seq = static_cast<SequenceCore*>(core);
    // After appending a 2 s and a 3 s tween, duration is 5 and lastStart 2, so End places the next
    // at 5 and Join at 2.
    switch (place) {
        case Place::End:
            seq->InsertTween(seq->duration, child);
            break;
        case Place::Join:
            seq->InsertTween(seq->lastStart, child);
            break;
        case Place::At:
            seq->InsertTween(Seconds(at), child);
            break;
        case Place::Front:
            seq->PrependTween(child);
            break;
    }
    manager_->NoteNested();
    return *this;
}

Sequence& Sequence::Append(const TweenRef& tween) { return Add(Place::End, 0.0f, tween, "Append"); }
Sequence& Sequence::Join(const TweenRef& tween) { return Add(Place::Join, 0.0f, tween, "Join"); }
Sequence& Sequence::Insert(float atPosition, const TweenRef& tween) {
    return Add(Place::At, atPosition, tween, "Insert");
}
Sequence& Sequence::Prepend(const TweenRef& tween) { return Add(Place::Front, 0.0f, tween, "Prepend"); }

// Only the duration grows. An interval of 1 after a single 2 s tween puts the next Append at 3,
// while Join still starts with that tween at 0.
Sequence& Sequence::AppendInterval(float interval) {
    if (TweenCore* core = Core(); manager_ && manager_->CanNest(core, nullptr, "AppendInterval"))
        static_cast<SequenceCore*>(core)->duration += Seconds(interval);
    return *this;
}

Sequence& Sequence::PrependInterval(float interval) {
    if (TweenCore* core = Core(); manager_ && manager_->CanNest(core, nullptr, "PrependInterval"))
        static_cast<SequenceCore*>(core)->ShiftAll(Seconds(interval));
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    if (TweenCore* core = Core(); manager_ && manager_->CanNest(core, nullptr, "AppendCallback")) {
        auto* seq = static_cast<SequenceCore*>(core);
        seq->InsertCallback(seq->duration, std::move(callback));
    }
    return *this;
}

// A position past the end lengthens the sequence: a callback at 3 makes a 2 s sequence 3 s long.
Sequence& Sequence::InsertCallback(float atPosition, TweenCallback callback) {
    if (TweenCore* core = Core(); manager_ && manager_->CanNest(core, nullptr, "InsertCallback"))
        static_cast<SequenceCore*>(core)->InsertCallback(Seconds(atPosition), std::move(callback));
    return *this;
}

// Goes to time 0 ahead of the existing items without shifting them, so of several prepended
// callbacks the last one added fires first.
Sequence& Sequence::PrependCallback(TweenCallback callback) {
    if (TweenCore* core = Core(); manager_ && manager_->CanNest(core, nullptr, "PrependCallback"))
        static_cast<SequenceCore*>(core)->PrependCallback(std::move(callback));
    return *this;
}

}  // namespace tessary
