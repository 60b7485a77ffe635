#pragma once
// Tween shortcuts for UI components, on DOTween::Manager(). Each tween targets its component, so it
// stops (without touching it) once the component is destroyed, and DOTween::Kill(component) ends it.
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/tween/Tween.h"

namespace tessary {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Slider;

Tweener DOAnchorPos(RectTransform* rect, Vector2 endValue, float duration, bool snapping = false);
Tweener DOAnchorPosX(RectTransform* rect, float endValue, float duration, bool snapping = false);
Tweener DOAnchorPosY(RectTransform* rect, float endValue, float duration, bool snapping = false);
Tweener DOSizeDelta(RectTransform* rect, Vector2 endValue, float duration, bool snapping = false);
// The graphic's colour (all four components, or only its alpha).
Tweener DOColor(Graphic* graphic, Color endValue, float duration);
Tweener DOFade(Graphic* graphic, float endAlpha, float duration);
Tweener DOFade(CanvasGroup* group, float endAlpha, float duration);
Tweener DOFillAmount(Image* image, float endValue, float duration);
Tweener DOValue(Slider* slider, float endValue, float duration);

}  // namespace tessary
