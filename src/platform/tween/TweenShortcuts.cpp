#include "platform/tween/TweenShortcuts.h"

#include <utility>

#include "platform/tween/DOTween.h"

namespace tessary {

Tweener DOColor(ColorGetter getter, ColorSetter setter, Color endValue, float duration) {
    return DOTween::Manager().To(std::move(getter), std::move(setter), endValue, duration);
}

Tweener DOFade(ColorGetter getter, ColorSetter setter, float endAlpha, float duration) {
    return DOTween::Manager().ToAlpha(std::move(getter), std::move(setter), endAlpha, duration);
}

Tweener DOAnchorPos(Vector2Getter getter, Vector2Setter setter, Vector2 endValue, float duration,
                    bool snapping) {
    return DOTween::Manager()
        .To(std::move(getter), std::move(setter), endValue, duration)
        .SetSnapping(snapping);
}

Tweener DOAnchorPosX(Vector2Getter getter, Vector2Setter setter, float endValue, float duration,
                     bool snapping) {
    return DOTween::Manager()
        .ToAxis(std::move(getter), std::move(setter), endValue, AxisConstraint::X, duration)
        .SetSnapping(snapping);
}

Tweener DOAnchorPosY(Vector2Getter getter, Vector2Setter setter, float endValue, float duration,
                     bool snapping) {
    return DOTween::Manager()
        .ToAxis(std::move(getter), std::move(setter), endValue, AxisConstraint::Y, duration)
        .SetSnapping(snapping);
}

}  // namespace tessary
