#pragma once
// TweenManager: owns and runs tweens. Frame code calls Update once per frame (the world does it
// in its tween phase, after tasks and before late callbacks); everything else creates tweens
// and controls them through handles.
//
// Storage: every tween object lives in a pool, one per value kind, and is recycled after it is
// killed; its slot number never changes and its generation grows at each kill, so an old handle
// simply reads as inactive. Update walks a flat list of the top-level tweens in creation order
// and allocates nothing: accessors and callbacks are stored when a tween is created.
//
// Rules:
// - A tween created during Update (from a callback) first plays in the next Update.
// - Killed tweens are recycled at the end of Update, never inside a callback, so a callback may
//   kill anything, itself included.
// - An exception from a getter or setter stops that tween (logged, OnKill fires); one from a
//   callback is logged and the tween goes on.
// - Update must not be called from inside a tween callback (it is refused with an error).
// - Main thread only. Handles must not outlive their manager.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenCore.h"
#include "platform/tween/TweenTypes.h"

namespace tessary {

namespace tween_detail {
template <class T>
inline constexpr bool kTweenable =
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, int> ||
    std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Color> ||
    std::is_same_v<T, Quaternion>;
}

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Value tweens from the getter's current value (read when the tween starts, after its
    // delay) to endValue. Quaternions are slerped. An empty getter or setter logs an error and
    // returns a null handle; a negative or NaN duration counts as 0.
    Tweener To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
               float duration);
    Tweener To(std::function<double()> getter, std::function<void(double)> setter, double endValue,
               float duration);
    Tweener To(std::function<int()> getter, std::function<void(int)> setter, int endValue, float duration);
    Tweener To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
               float duration);
    Tweener To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
               float duration);
    Tweener To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
               float duration);
    Tweener To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
               Quaternion endValue, float duration);
    // Any callables: the value type is the getter's return type.
    template <class Getter, class Setter, class V>
    Tweener To(Getter&& getter, Setter&& setter, const V& endValue, float duration) {
        using T = std::decay_t<std::invoke_result_t<Getter&>>;
        static_assert(tween_detail::kTweenable<T>,
                      "tweenable types: float, double, int, Vector2, Vector3, Color, Quaternion");
        return To(std::function<T()>(std::forward<Getter>(getter)),
                  std::function<void(T)>(std::forward<Setter>(setter)), T(endValue), duration);
    }

    // A rotation tweened through Euler angles (degrees): Fast takes the shorter way round on
    // each angle, FastBeyond360 uses the angles as given (so 720 turns twice).
    Tweener ToEulerAngles(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                          Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    // One or more components of a vector; the others follow the getter (see AxisConstraint).
    Tweener ToAxis(std::function<Vector2()> getter, std::function<void(Vector2)> setter, float endValue,
                   AxisConstraint axis, float duration);
    Tweener ToAxis(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float endValue,
                   AxisConstraint axis, float duration);
    // Any callables: Vector2 or Vector3 by the getter's return type.
    template <class Getter, class Setter>
    Tweener ToAxis(Getter&& getter, Setter&& setter, float endValue, AxisConstraint axis, float duration) {
        using T = std::decay_t<std::invoke_result_t<Getter&>>;
        static_assert(std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3>,
                      "axis tweens: Vector2 or Vector3");
        return ToAxis(std::function<T()>(std::forward<Getter>(getter)),
                      std::function<void(T)>(std::forward<Setter>(setter)), endValue, axis, duration);
    }
    // Only the alpha of a colour.
    Tweener ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                    float duration);

    // An empty sequence, to be filled before its first update. Its own ease is Linear.
    Sequence NewSequence();

    // Plays every top-level tween by one frame: a tween on unscaled time (SetUpdate(true))
    // advances by unscaledDelta, the others by scaledDelta. Negative or NaN deltas count as 0.
    void Update(double scaledDelta, double unscaledDelta);

    // Bulk control of top-level tweens. Each returns how many tweens it affected.
    int Kill(const TweenTarget& target, bool complete = false);
    int KillById(const TweenId& id, bool complete = false);
    int KillAll(bool complete = false);
    int Complete(const TweenTarget& target);
    int Pause(const TweenTarget& target);
    int Play(const TweenTarget& target);
    int Restart(const TweenTarget& target, bool includeDelay = true);
    // True when a live tween has this target.
    bool IsTweening(const TweenTarget& target) const;

    // Live top-level tweens (not killed), and those of them playing (not paused or complete).
    int ActiveCount() const;
    int PlayingCount() const;
    // Objects in the pools (live, retired and free), to check that recycling works.
    std::size_t PooledCount() const { return slots_.size(); }
    // Pre-creates pool objects of every value kind and grows the lists, so the first frames
    // allocate nothing.
    void Reserve(std::size_t tweensPerKind);

    // Internal (handles and cores).
    tween_detail::TweenCore* Resolve(std::uint32_t slot, std::uint32_t generation) const;
    void Retire(tween_detail::TweenCore* core) { retired_.push_back(core); }
    // A tween left the top level (it was nested): the list needs compacting.
    void NoteNested() { compactPending_ = true; }
    void EnterCallback() { ++callbackDepth_; }
    void LeaveCallback() { --callbackDepth_; }
    // Runs fn on core, turning an exception from a getter or setter into a logged kill.
    template <class Fn>
    void Guarded(tween_detail::TweenCore* core, Fn&& fn);
    // True when `child` may be nested in `sequence`; otherwise logs why (`what` names the call).
    bool CanNest(tween_detail::TweenCore* sequence, tween_detail::TweenCore* child,
                 std::string_view what) const;

private:
    template <class Core>
    Core* Acquire();
    template <class P, class G, class S, class V>
    Tweener Make(G&& getter, S&& setter, const V& endValue, float duration);
    void Fail(tween_detail::TweenCore* core, const char* what);
    template <class Pred, class Op>
    int ForEachTop(Pred&& pred, Op&& op);
    void Collect();
    void Recycle(tween_detail::TweenCore* core);

    std::vector<std::unique_ptr<tween_detail::TweenCore>> slots_;
    std::array<std::vector<tween_detail::TweenCore*>, tween_detail::kCoreKindCount> free_;
    std::vector<tween_detail::TweenCore*> active_;
    std::vector<tween_detail::TweenCore*> retired_;
    bool updating_ = false;
    bool compactPending_ = false;
    int callbackDepth_ = 0;
};

template <class Fn>
void TweenManager::Guarded(tween_detail::TweenCore* core, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Fail(core, e.what());
    } catch (...) {
        Fail(core, "unknown exception");
    }
}

}  // namespace tessary
