#pragma once
// Tween shortcuts for UI components, on Tweens::Manager(). Each tween targets its component, so it
// stops (without touching it) once the component is destroyed, and Tweens::Kill(component) ends it.
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/tween/Tween.h"

namespace tessary {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Slider;

Tweener TweenAnchorPos(RectTransform* rect, Vector2 endValue, float duration, bool snapping = false);
Tweener TweenAnchorPosX(RectTransform* rect, float endValue, float duration, bool snapping = false);
Tweener TweenAnchorPosY(RectTransform* rect, float endValue, float duration, bool snapping = false);
Tweener TweenSizeDelta(RectTransform* rect, Vector2 endValue, float duration, bool snapping = false);
// The graphic's colour (all four components, or only its alpha).
Tweener TweenColor(Graphic* graphic, Color endValue, float duration);
Tweener TweenFade(Graphic* graphic, float endAlpha, float duration);
Tweener TweenFade(CanvasGroup* group, float endAlpha, float duration);
Tweener TweenFillAmount(Image* image, float endValue, float duration);
Tweener TweenValue(Slider* slider, float endValue, float duration);

}  // namespace tessary
