#pragma once
// Tweens: the static front of the tween engine, for code that has no manager at hand (scripts'
// helpers, widgets, the shortcuts). Every call goes to Tweens::Manager(): a process-wide
// manager that the world updates in its tween phase, or the one installed with SetManager
// (tests install their own through ScopedTweenManager).
#include <utility>

#include "platform/tween/TweenManager.h"

namespace tessary {

class Tweens {
public:
    static TweenManager& Manager();
    // Routes the static calls to `manager`; null restores the process-wide one.
    static void SetManager(TweenManager* manager);

    // Tweens a value from the getter's current value to endValue (see TweenManager::To).
    template <class Getter, class Setter, class V>
    static Tweener To(Getter&& getter, Setter&& setter, const V& endValue, float duration) {
        return Manager().To(std::forward<Getter>(getter), std::forward<Setter>(setter), endValue, duration);
    }
    static Tweener ToEulerAngles(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                                 Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast) {
        return Manager().ToEulerAngles(std::move(getter), std::move(setter), endEuler, duration, mode);
    }
    template <class Getter, class Setter>
    static Tweener ToAxis(Getter&& getter, Setter&& setter, float endValue, AxisConstraint axis,
                          float duration) {
        return Manager().ToAxis(std::forward<Getter>(getter), std::forward<Setter>(setter), endValue, axis,
                                duration);
    }
    static Tweener ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                           float duration) {
        return Manager().ToAlpha(std::move(getter), std::move(setter), endAlpha, duration);
    }
    static ::tessary::Sequence Sequence() { return Manager().NewSequence(); }

    static int Kill(const TweenTarget& target, bool complete = false) {
        return Manager().Kill(target, complete);
    }
    static int KillById(const TweenId& id, bool complete = false) { return Manager().KillById(id, complete); }
    static int KillAll(bool complete = false) { return Manager().KillAll(complete); }
    static int Complete(const TweenTarget& target) { return Manager().Complete(target); }
    static int Pause(const TweenTarget& target) { return Manager().Pause(target); }
    static int Play(const TweenTarget& target) { return Manager().Play(target); }
    static int Restart(const TweenTarget& target) { return Manager().Restart(target); }
    static bool IsTweening(const TweenTarget& target) { return Manager().IsTweening(target); }
};

// Installs a manager for the static calls for the lifetime of the scope, then restores the
// previous one.
class ScopedTweenManager {
public:
    explicit ScopedTweenManager(TweenManager& manager);
    ~ScopedTweenManager();
    ScopedTweenManager(const ScopedTweenManager&) = delete;
    ScopedTweenManager& operator=(const ScopedTweenManager&) = delete;

private:
    TweenManager* previous_;
};

}  // namespace tessary
