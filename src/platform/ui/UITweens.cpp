/*
 * Builds tweeners that animate UI component properties through a getter, a setter and an end
 * value. Each function wraps the component in a Handle, and both callables capture that handle
 * rather than the raw pointer, so a tween can outlive its component. Guarded supplies the setter
 * side, the getter falls back to a default value, and SetTarget ties the tweener to the same
 * handle. The functions keep no state of their own.
 */
#include "platform/ui/UITweens.h"

#include "platform/tween/Tweens.h"
#include "platform/tween/SceneTweenTarget.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace tessary {
namespace {

// A setter that does nothing once the object is gone (the target check kills the tween first; this
// also covers tweens updated before that check).
template <class T, class Fn>
auto Guarded(Handle<T> handle, Fn fn) {
    // The handle is captured by value because the returned setter is called long after the
    // creating function has returned. The generic parameter lets one helper serve Vector2, Color
    // and float tweens.
    return [handle, fn](auto value) {
        if (T* object = handle.TryGet()) fn(*object, value);
    };
}

}  // namespace

Tweener TweenAnchorPos(RectTransform* rect, Vector2 endValue, float duration, bool snapping) {
    const Handle<RectTransform> h(rect);
    // This passes a getter and a setter, so it picks the overload that takes callables and does
    // not call itself.
    return TweenAnchorPos([h] { return h.TryGet() ? h->anchoredPosition() : Vector2(); },
                       Guarded(h, [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); }), endValue,
                       duration, snapping)
        .SetTarget(h);
}

Tweener TweenAnchorPosX(RectTransform* rect, float endValue, float duration, bool snapping) {
    const Handle<RectTransform> h(rect);
    // Getter and setter exchange the whole position; only the end value is a single number.
    return TweenAnchorPosX([h] { return h.TryGet() ? h->anchoredPosition() : Vector2(); },
                        Guarded(h, [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); }), endValue,
                        duration, snapping)
        .SetTarget(h);
}

Tweener TweenAnchorPosY(RectTransform* rect, float endValue, float duration, bool snapping) {
    const Handle<RectTransform> h(rect);
    return TweenAnchorPosY([h] { return h.TryGet() ? h->anchoredPosition() : Vector2(); },
                        Guarded(h, [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); }), endValue,
                        duration, snapping)
        .SetTarget(h);
}

Tweener TweenSizeDelta(RectTransform* rect, Vector2 endValue, float duration, bool snapping) {
    const Handle<RectTransform> h(rect);
    // The explicit std::function types fix the tweened value as Vector2. Snapping is set on the
    // tweener afterwards, as To is given no argument for it.
    return Tweens::To(std::function<Vector2()>([h] { return h.TryGet() ? h->sizeDelta() : Vector2(); }),
                       std::function<void(Vector2)>(
                           Guarded(h, [](RectTransform& r, Vector2 v) { r.SetSizeDelta(v); })),
                       endValue, duration)
        .SetSnapping(snapping)
        .SetTarget(h);
}

Tweener TweenColor(Graphic* graphic, Color endValue, float duration) {
    const Handle<Graphic> h(graphic);
    return TweenColor([h] { return h.TryGet() ? h->color() : Color(); },
                   Guarded(h, [](Graphic& g, Color c) { g.SetColor(c); }), endValue, duration)
        .SetTarget(h);
}

Tweener TweenFade(Graphic* graphic, float endAlpha, float duration) {
    const Handle<Graphic> h(graphic);
    // The setter writes the full colour, not just alpha, so it shares all four components with
    // TweenColor on the same graphic.
    return TweenFade([h] { return h.TryGet() ? h->color() : Color(); },
                  Guarded(h, [](Graphic& g, Color c) { g.SetColor(c); }), endAlpha, duration)
        .SetTarget(h);
}

Tweener TweenFade(CanvasGroup* group, float endAlpha, float duration) {
    const Handle<CanvasGroup> h(group);
    return Tweens::To(std::function<float()>([h] { return h.TryGet() ? h->alpha() : 0.0f; }),
                       std::function<void(float)>(Guarded(h, [](CanvasGroup& g, float a) { g.SetAlpha(a); })),
                       endAlpha, duration)
        .SetTarget(h);
}

Tweener TweenFillAmount(Image* image, float endValue, float duration) {
    const Handle<Image> h(image);
    // Only the end value is clamped: 1.4 becomes 1 and -0.2 becomes 0 before the tween is made.
    return Tweens::To(std::function<float()>([h] { return h.TryGet() ? h->fillAmount() : 0.0f; }),
                       std::function<void(float)>(Guarded(h, [](Image& i, float v) { i.SetFillAmount(v); })),
                       Mathf::Clamp01(endValue), duration)
        .SetTarget(h);
}

Tweener TweenValue(Slider* slider, float endValue, float duration) {
    const Handle<Slider> h(slider);
    // The end value is passed on unclamped, and each step goes through SetValue.
    return Tweens::To(std::function<float()>([h] { return h.TryGet() ? h->value() : 0.0f; }),
                       std::function<void(float)>(Guarded(h, [](Slider& s, float v) { s.SetValue(v); })),
                       endValue, duration)
        .SetTarget(h);
}

}  // namespace tessary
