/*
 * Creates, finds, updates and recycles tweens, whose cores are pooled by kind. The list slots_
 * owns the cores, active_ holds those handed out, retired_ those waiting to be recycled and free_
 * those ready for reuse. A handle stores a slot and a generation, which Resolve turns back into a
 * live core. Update advances the top-level tweens and leaves nested ones to their sequence, then
 * Collect compacts active_ and recycles what was retired. Bulk calls such as Kill and Pause share
 * ForEachTop.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/tween/SequenceCore.h"
#include "platform/tween/ValueCore.h"

namespace tessary {

using tween_detail::CoreKind;
using tween_detail::SequenceCore;
using tween_detail::TweenCore;
using tween_detail::ValueCore;
using tween_detail::ValueCoreBase;

namespace {

// A NaN or negative frame time counts as 0, so it can neither turn a tween's clock back nor spoil
// its sums for good.
double Delta(double dt) { return std::isnan(dt) || dt < 0.0 ? 0.0 : dt; }

// Two unset ids do not match. Otherwise KillById with an empty id would hit tweens that have an
// extras block but were never given an id.
bool SameId(const TweenId& a, const TweenId& b) {
    return !std::holds_alternative<std::monostate>(a) && a == b;
}

}  // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    // Tear down without callbacks: the world is going away.
    for (auto& core : slots_) core->ResetForReuse();
}

// Takes a core from the pool of its kind, or makes one when that pool is empty. Reused cores
// arrive already reset by Recycle, so only inUse needs setting here.
template <class Core>
Core* TweenManager::Acquire() {
    Core* core;
    auto& pool = free_[static_cast<int>(Core::kKind)];
    if (!pool.empty()) {
        // The cast holds because a pool contains only cores of its own kind; Recycle and Reserve
        // must keep it that way.
        core = static_cast<Core*>(pool.back());
        pool.pop_back();
    } else {
        auto owned = std::make_unique<Core>();
        core = owned.get();
        core->manager = this;
        // The slot is the index the core is about to get in slots_, so it has to be read before
        // the push.
        core->slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(std::move(owned));
    }
    core->inUse = true;
    active_.push_back(core);
    return core;
}

template <class P, class G, class S, class V>
Tweener TweenManager::Make(G&& getter, S&& setter, const V& endValue, float duration) {
    // Checked before Acquire, so a refused tween takes no core and the caller gets an inactive
    // handle on which chained settings do nothing.
    if (!getter || !setter) {
        Log::Error("Tween not created: the getter or the setter is empty");
        return Tweener();
    }
    auto* core = Acquire<ValueCore<P>>();
    core->getter = std::forward<G>(getter);
    core->setter = std::forward<S>(setter);
    core->end = endValue;
    core->duration = tween_detail::Seconds(duration);
    return Tweener(this, core->slot, core->generation);
}

Tweener TweenManager::To(std::function<float()> g, std::function<void(float)> s, float end, float d) {
    return Make<tween_detail::FloatPlugin>(std::move(g), std::move(s), end, d);
}
Tweener TweenManager::To(std::function<double()> g, std::function<void(double)> s, double end, float d) {
    return Make<tween_detail::DoublePlugin>(std::move(g), std::move(s), end, d);
}
Tweener TweenManager::To(std::function<int()> g, std::function<void(int)> s, int end, float d) {
    return Make<tween_detail::IntPlugin>(std::move(g), std::move(s), end, d);
}
Tweener TweenManager::To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float d) {
    return Make<tween_detail::Vector2Plugin>(std::move(g), std::move(s), end, d);
}
Tweener TweenManager::To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float d) {
    return Make<tween_detail::Vector3Plugin>(std::move(g), std::move(s), end, d);
}
Tweener TweenManager::To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
    return Make<tween_detail::ColorPlugin>(std::move(g), std::move(s), end, d);
}
Tweener TweenManager::To(std::function<Quaternion()> g, std::function<void(Quaternion)> s, Quaternion end,
                         float d) {
    return Make<tween_detail::QuaternionPlugin>(std::move(g), std::move(s), end, d);
}

Tweener TweenManager::ToEulerAngles(std::function<Quaternion()> g, std::function<void(Quaternion)> s,
                                    Vector3 endEuler, float d, RotateMode mode) {
    Tweener t = Make<tween_detail::EulerPlugin>(std::move(g), std::move(s), endEuler, d);
    // Core() is null when Make refused the tween. The rotate mode is set here, before the first
    // update can start the tween.
    if (TweenCore* core = t.Core()) static_cast<ValueCoreBase*>(core)->rotateMode = mode;
    return t;
}

Tweener TweenManager::ToAxis(std::function<Vector2()> g, std::function<void(Vector2)> s, float end,
                             AxisConstraint axis, float d) {
    // The end value goes into both components, so whichever axis is chosen finds it: an end of 5
    // gives (5, 5).
    const Vector2 endValue(end, end);
    Tweener t = Make<tween_detail::Vector2Plugin>(std::move(g), std::move(s), endValue, d);
    if (TweenCore* core = t.Core()) static_cast<ValueCoreBase*>(core)->axis = axis;
    return t;
}

Tweener TweenManager::ToAxis(std::function<Vector3()> g, std::function<void(Vector3)> s, float end,
                             AxisConstraint axis, float d) {
    const Vector3 endValue(end, end, end);
    Tweener t = Make<tween_detail::Vector3Plugin>(std::move(g), std::move(s), endValue, d);
    if (TweenCore* core = t.Core()) static_cast<ValueCoreBase*>(core)->axis = axis;
    return t;
}

Tweener TweenManager::ToAlpha(std::function<Color()> g, std::function<void(Color)> s, float endAlpha,
                              float d) {
    // Built like ToAxis: the alpha fills all four components and the W constraint picks out the
    // one that is tweened.
    const Color endValue(endAlpha, endAlpha, endAlpha, endAlpha);
    Tweener t = Make<tween_detail::ColorPlugin>(std::move(g), std::move(s), endValue, d);
    if (TweenCore* core = t.Core()) static_cast<ValueCoreBase*>(core)->axis = AxisConstraint::W;
    return t;
}

Sequence TweenManager::NewSequence() {
    auto* core = Acquire<SequenceCore>();
    // Replaces the default ease set for new cores; SetEase can still change it.
    core->ease = Ease::Linear;
    return Sequence(this, core->slot, core->generation);
}

// The tests cover different stages: inUse rejects a core lying in a pool, killed one that awaits
// recycling, and generation one already reused. A handle with generation 1 fails after the kill
// raises the core to 2, even when slot and core serve a new tween. A default handle has generation
// 0, while cores start at 1.
TweenCore* TweenManager::Resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots_.size()) return nullptr;
    TweenCore* core = slots_[slot].get();
    return core->inUse && !core->killed && core->generation == generation ? core : nullptr;
}

void TweenManager::Update(double scaledDelta, double unscaledDelta) {
    // The callback depth also catches an Update called from a callback that fired outside an
    // update, for example an OnKill during KillAll.
    if (updating_ || callbackDepth_ > 0) {
        Log::Error("TweenManager.Update ignored: called from inside a tween update");
        return;
    }
    const double scaled = Delta(scaledDelta);
    const double unscaled = Delta(unscaledDelta);
    updating_ = true;
    // Tweens created by callbacks during this pass are appended and wait for the next one.
    const std::size_t count = active_.size();
    // Indexing is needed because a callback that creates a tween can make active_ reallocate,
    // which would break iterators.
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* core = active_[i];
        // Killed tweens stay in the list until Collect, and a tween nested since the last Collect
        // may still be there too; advancing the latter here would move it twice.
        if (core->killed || core->parent != nullptr) continue;
        const double dt = core->unscaled ? unscaled : scaled;
        Guarded(core, [&] { core->Advance(dt); });
    }
    updating_ = false;
    // Collecting waits for the end of the pass, since erasing from active_ earlier would shift the
    // indices in use.
    Collect();
}

// Stops the outermost sequence rather than the failing tween alone, so an error in one nested
// tween ends the whole timeline around it.
void TweenManager::Fail(TweenCore* core, const char* what) {
    Log::ErrorF("Tween stopped: {0}", what);
    while (core->parent != nullptr) core = core->parent;
    // A callback may have killed the tween before the failure; then the error is only logged.
    if (core->killed) return;
    // Kill without completion cannot call a getter or setter again, so this cannot throw.
    core->Kill(false);
}

// Decides whether a sequence may still take an item. A null child skips the tween checks and
// leaves only those on the sequence itself. Since a nested sequence accepts nothing and a tween
// has at most one parent, parent links cannot form a circle: once A holds B, adding A to B is
// refused. The climb in Fail relies on this to end.
bool TweenManager::CanNest(TweenCore* sequence, TweenCore* child, std::string_view what) const {
    if (sequence == nullptr || sequence->kind != CoreKind::Sequence) return false;
    const char* reason = nullptr;
    if (sequence->startupDone)
        reason = "the sequence has already started";
    else if (sequence->parent != nullptr)
        reason = "the sequence is itself nested";
    else if (child == sequence)
        reason = "a sequence cannot contain itself";
    else if (child != nullptr && child->parent != nullptr)
        reason = "the tween is already in a sequence";
    else if (child != nullptr && child->startupDone)
        reason = "the tween has already started";
    if (reason == nullptr) return true;
    Log::WarningF("Sequence.{0} ignored: {1}", what, reason);
    return false;
}

// Applies op to the live top-level tweens that match and returns how many there were. The count is
// fixed at the start, so tweens created by callbacks meanwhile are left alone, and killed is
// tested at each step because an earlier callback may have killed a later tween.
template <class Pred, class Op>
int TweenManager::ForEachTop(Pred&& pred, Op&& op) {
    int n = 0;
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* core = active_[i];
        if (core->killed || core->parent != nullptr || !pred(*core)) continue;
        ++n;
        Guarded(core, [&] { op(*core); });
    }
    return n;
}

// Only top-level tweens are compared. A nested tween with this target plays on unless its
// outermost sequence matches as well.
int TweenManager::Kill(const TweenTarget& target, bool complete) {
    if (!target.IsSet()) return 0;
    return ForEachTop([&](const TweenCore& c) { return c.target == target; },
                      [&](TweenCore& c) { c.Kill(complete); });
}

int TweenManager::KillById(const TweenId& id, bool complete) {
    // A core without an extras block was never given an id, so it is skipped without allocating
    // one.
    return ForEachTop([&](const TweenCore& c) { return c.extras && SameId(c.extras->id, id); },
                      [&](TweenCore& c) { c.Kill(complete); });
}

// Tweens that an OnKill or OnComplete callback creates during this call survive it, because
// ForEachTop does not visit them.
int TweenManager::KillAll(bool complete) {
    return ForEachTop([](const TweenCore&) { return true; }, [&](TweenCore& c) { c.Kill(complete); });
}

int TweenManager::Complete(const TweenTarget& target) {
    if (!target.IsSet()) return 0;
    // Tweens already at their end but kept alive are filtered out, so the result counts only those
    // that still had to finish.
    return ForEachTop([&](const TweenCore& c) { return c.target == target && !c.complete; },
                      [](TweenCore& c) { c.Complete(); });
}

int TweenManager::Pause(const TweenTarget& target) {
    if (!target.IsSet()) return 0;
    return ForEachTop([&](const TweenCore& c) { return c.target == target; },
                      [](TweenCore& c) { c.playing = false; });
}

int TweenManager::Play(const TweenTarget& target) {
    if (!target.IsSet()) return 0;
    // Does not rewind: a complete tween kept alive is counted but stays at its end, because
    // Advance skips complete tweens. Restart plays it again.
    return ForEachTop([&](const TweenCore& c) { return c.target == target; },
                      [](TweenCore& c) { c.playing = true; });
}

int TweenManager::Restart(const TweenTarget& target, bool includeDelay) {
    if (!target.IsSet()) return 0;
    return ForEachTop([&](const TweenCore& c) { return c.target == target; },
                      [&](TweenCore& c) { c.Restart(includeDelay); });
}

// Paused tweens and complete ones kept alive also count, since only killed and nested tweens are
// left out.
bool TweenManager::IsTweening(const TweenTarget& target) const {
    if (!target.IsSet()) return false;
    for (const TweenCore* core : active_)
        if (!core->killed && core->parent == nullptr && core->target == target) return true;
    return false;
}

int TweenManager::ActiveCount() const {
    int n = 0;
    for (const TweenCore* core : active_) n += !core->killed && core->parent == nullptr ? 1 : 0;
    return n;
}

// A tween waiting for its delay counts as playing, and a sequence counts as one however many
// tweens it holds.
int TweenManager::PlayingCount() const {
    int n = 0;
    for (const TweenCore* core : active_)
        n += !core->killed && core->parent == nullptr && core->playing && !core->complete ? 1 : 0;
    return n;
}

// Fills the pools so that later tweens need no new cores. Only free cores count towards the
// number: with 4 free floats, Reserve(10) makes 6 more. On an empty manager it makes 90, 10 for
// each of the 9 kinds.
void TweenManager::Reserve(std::size_t tweensPerKind) {
    const auto reserveKind = [&]<class Core>(Core*) {
        auto& pool = free_[static_cast<int>(Core::kKind)];
        while (pool.size() < tweensPerKind) {
            auto owned = std::make_unique<Core>();
            owned->manager = this;
            owned->slot = static_cast<std::uint32_t>(slots_.size());
            pool.push_back(owned.get());
            slots_.push_back(std::move(owned));
        }
    };
    // The null pointer is never read; it only tells the lambda which core type to build.
    reserveKind(static_cast<ValueCore<tween_detail::FloatPlugin>*>(nullptr));
    reserveKind(static_cast<ValueCore<tween_detail::DoublePlugin>*>(nullptr));
    reserveKind(static_cast<ValueCore<tween_detail::IntPlugin>*>(nullptr));
    reserveKind(static_cast<ValueCore<tween_detail::Vector2Plugin>*>(nullptr));
    reserveKind(static_cast<ValueCore<tween_detail::Vector3Plugin>*>(nullptr));
    reserveKind(static_cast<ValueCore<tween_detail::ColorPlugin>*>(nullptr));
    reserveKind(static_cast<ValueCore<tween_detail::QuaternionPlugin>*>(nullptr));
    reserveKind(static_cast<ValueCore<tween_detail::EulerPlugin>*>(nullptr));
    reserveKind(static_cast<SequenceCore*>(nullptr));
    const std::size_t total = slots_.size();
    // Both lists get room for all cores, so neither has to grow until more cores are created.
    active_.reserve(total);
    retired_.reserve(total);
}

void TweenManager::Collect() {
    // The flag asks for compaction even when nothing was retired.
    if (retired_.empty() && !compactPending_) return;
    compactPending_ = false;
    // Drop killed and nested tweens from the top-level list first, so that a recycled object
    // can never appear in it twice.
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [](const TweenCore* c) { return c->killed || c->parent != nullptr; }),
                  active_.end());
    // Recycling a sequence retires its nested tweens, which may append to retired_.
    for (std::size_t i = 0; i < retired_.size(); ++i) Recycle(retired_[i]);
    retired_.clear();
}

// Takes nested sequences apart level by level through the loop in Collect. For an outer sequence
// holding an inner one with two tweens, retired_ grows from 1 to 2 to 4 entries, and the tweens
// are recycled last.
void TweenManager::Recycle(TweenCore* core) {
    if (core->kind == CoreKind::Sequence) {
        // Nested tweens end with their sequence, silently (KillNested marked them): their OnKill
        // does not fire.
        for (auto& item : static_cast<SequenceCore*>(core)->items)
            if (item.tween != nullptr) retired_.push_back(item.tween);
    }
    // Comes after the loop above, which still needs the item list, and before the push, so that
    // the pool receives only reset cores.
    core->ResetForReuse();
    free_[static_cast<int>(core->kind)].push_back(core);
}

}  // namespace tessary
