#pragma once
// The tween family of native.LuaUtil: short tweens of scale, position and plain numbers on the
// shared tween manager, with script callbacks. A callback runs with no arguments (SetTweenTo's
// `function` gets the current value) and is released after its last call.
#include "platform/math/Vector3.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class RectTransform;

struct LuaUtilTweens {
    static void TweenScaleTo(SceneObject* go, const Vector3& endvalue, float duration);
    static void TweenPositionTo(SceneObject* go, const Vector3& endvalue, float duration);
    static void TweenAlphaTo(SceneObject* go, float endvalue, float duration);
    static void SetTweenAnchorPos(RectTransform* rect, const Vector3& endvalue, float duration, LuaFunction function);
    static void SetTweenTo(float start, float end, float duration, LuaFunction function, LuaFunction callback);
    static void SetScaleAndPos(RectTransform* rect, const Vector3& endPos, float scale, float time,
                               LuaFunction function);
    static void SetDoScale(RectTransform* rect, float scale, float time, int count);
    static void SetScaleAndCallBack(SceneObject* go, float scale, float time, LuaFunction function);
};

// Adds the family to native.LuaUtil.
void RegisterLuaUtilTweens();

}  // namespace tessary
