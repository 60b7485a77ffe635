#pragma once
// Engine-style shortcuts over getter/setter pairs, on Tweens::Manager(). A component that owns the
// property wraps them in a line; the layout-rectangle wrappers of the UI module look like this:
//
//   Tweener TweenAnchorPos(Handle<RectTransform> rect, Vector2 to, float duration, bool snapping) {
//       return TweenAnchorPos([rect] { return rect->anchoredPosition(); },
//                          [rect](Vector2 v) { rect->SetAnchoredPosition(v); }, to, duration, snapping)
//           .SetTarget(rect);  // with SceneTweenTarget.h: the tween dies with the object
//   }
//
// Setting a target that can die (a scene handle) makes the tween stop before the setter would
// touch a destroyed object.
#include <functional>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/tween/Tween.h"

namespace tessary {

using Vector2Getter = std::function<Vector2()>;
using Vector2Setter = std::function<void(Vector2)>;
using ColorGetter = std::function<Color()>;
using ColorSetter = std::function<void(Color)>;

// All four components of a colour.
Tweener TweenColor(ColorGetter getter, ColorSetter setter, Color endValue, float duration);
// Only the alpha of a colour.
Tweener TweenFade(ColorGetter getter, ColorSetter setter, float endAlpha, float duration);

// Anchored position of a layout rectangle (both axes, or one while the other follows the getter).
Tweener TweenAnchorPos(Vector2Getter getter, Vector2Setter setter, Vector2 endValue, float duration,
                    bool snapping = false);
Tweener TweenAnchorPosX(Vector2Getter getter, Vector2Setter setter, float endValue, float duration,
                     bool snapping = false);
Tweener TweenAnchorPosY(Vector2Getter getter, Vector2Setter setter, float endValue, float duration,
                     bool snapping = false);

}  // namespace tessary
