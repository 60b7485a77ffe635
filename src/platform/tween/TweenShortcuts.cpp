/*
 * Builds colour and anchored-position tweens by handing getter/setter pairs to the manager that
 * Tweens::Manager() returns at the call. A tween stays with that manager even if another is
 * installed later.
 */
#include "platform/tween/TweenShortcuts.h"

#include <utility>

#include "platform/tween/Tweens.h"

namespace tessary {

Tweener TweenColor(ColorGetter getter, ColorSetter setter, Color endValue, float duration) {
    return Tweens::Manager().To(std::move(getter), std::move(setter), endValue, duration);
}

Tweener TweenFade(ColorGetter getter, ColorSetter setter, float endAlpha, float duration) {
    return Tweens::Manager().ToAlpha(std::move(getter), std::move(setter), endAlpha, duration);
}

Tweener TweenAnchorPos(Vector2Getter getter, Vector2Setter setter, Vector2 endValue, float duration,
                    bool snapping) {
    return Tweens::Manager()
        .To(std::move(getter), std::move(setter), endValue, duration)
        .SetSnapping(snapping);
}

Tweener TweenAnchorPosX(Vector2Getter getter, Vector2Setter setter, float endValue, float duration,
                     bool snapping) {
    // Snapping rounds before y is filled in from the getter, so y keeps its fraction: a computed x
    // of 2.6 with a current y of 7.3 reaches the setter as (3, 7.3).
    return Tweens::Manager()
        .ToAxis(std::move(getter), std::move(setter), endValue, AxisConstraint::X, duration)
        .SetSnapping(snapping);
}

Tweener TweenAnchorPosY(Vector2Getter getter, Vector2Setter setter, float endValue, float duration,
                     bool snapping) {
    return Tweens::Manager()
        .ToAxis(std::move(getter), std::move(setter), endValue, AxisConstraint::Y, duration)
        .SetSnapping(snapping);
}

}  // namespace tessary
