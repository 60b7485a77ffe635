/*
 * Starts tweens for scripts and ties script functions to their completion. The functions return
 * nothing, so a script gets no handle to a running tween and learns of its end only through a
 * callback. Script functions are held by the closures given to the tween and released there:
 * CallOnceAndRelease does this for the one-shot callbacks, while SetTweenTo has its own handler
 * because its function runs many times.
 */
#include "scriptutil/LuaUtilTweens.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITweens.h"
#include "script/LuaUtil.h"
#include "script/LuaUtilArgs.h"

namespace tessary {

namespace {

using luautil::TransformOf;

RectTransform& RequireRect(RectTransform* rect, const char* function) {
    return luautil::Require(rect, function, "rect");
}

// Calls the script function once, then releases it.
TweenCallback CallOnceAndRelease(LuaFunction fn) {
    // The lambda owns a copy of the function, because the tween finishes long after the caller has
    // returned; mutable lets it change that copy. The call must come before the release, which
    // gives the function up.
    return [fn]() mutable {
        fn.Call();
        fn.Release();
    };
}

}  // namespace

void LuaUtilTweens::TweenScaleTo(SceneObject* go, const Vector3& endvalue, float duration) {
    TweenScale(&TransformOf(go, "TweenScaleTo"), endvalue, duration);
}

void LuaUtilTweens::TweenPositionTo(SceneObject* go, const Vector3& endvalue, float duration) {
    TweenMove(&TransformOf(go, "TweenPositionTo"), endvalue, duration);
}

void LuaUtilTweens::TweenAlphaTo(SceneObject*, float, float) {}

void LuaUtilTweens::SetTweenAnchorPos(RectTransform* rect, const Vector3& endvalue, float duration,
                                      LuaFunction function) {
    // With no rect there is no tween and so no completion, and the function is released here
    // without being called. A script must not wait for its callback in that case.
    if (!rect) {
        function.Release();
        return;
    }
    TweenAnchorPos(rect, Vector2(endvalue.x, endvalue.y), duration).OnComplete(CallOnceAndRelease(function));
}

void LuaUtilTweens::SetTweenTo(float start, float end, float duration, LuaFunction function,
                               LuaFunction callback) {
    // The getter and the setter are separate closures that need the same number and outlive this
    // call, so it sits in shared memory; a captured reference to a local would dangle. With start
    // 0 the getter first gives 0; when the tween sets 2.5, that is stored and function(2.5) is
    // called.
    auto value = std::make_shared<float>(start);
    Tweens::To([value] { return *value; },
               [value, function](float v) {
                   *value = v;
                   function.Call(v);
               },
               end, duration)
        .OnComplete([function, callback]() mutable {
            // Completion lies past the last update, so function can be released now. Only callback
            // is tested and may be left out; function is called without a test.
            function.Release();
            if (callback) {
                callback.Call();
                callback.Release();
            }
        });
}

void LuaUtilTweens::SetScaleAndPos(RectTransform* rect, const Vector3& endPos, float scale, float time,
                                   LuaFunction function) {
    RectTransform& r = RequireRect(rect, "SetScaleAndPos");
    // Both tweens run for the same time, and only the move carries the completion handler, so the
    // function is called once and not twice.
    TweenScale(Handle<Transform>(&r), scale, time);
    TweenAnchorPos(&r, Vector2(endPos.x, endPos.y), time).OnComplete(CallOnceAndRelease(function));
}

// The time is for one direction: with time 0.1 and count 3 there are 6 loops, about 0.6 in total.
void LuaUtilTweens::SetDoScale(RectTransform* rect, float scale, float time, int count) {
    // Out and back `count` times: each loop reverses the previous one, so an even number of loops
    // ends where it started.
    TweenScale(Handle<Transform>(&RequireRect(rect, "SetDoScale")), scale, time)
        .SetLoops(2 * count, LoopType::Yoyo);
}

void LuaUtilTweens::SetScaleAndCallBack(SceneObject* go, float scale, float time, LuaFunction function) {
    // The linear ease is set by name; the other scale tweens here keep the tween library's
    // default.
    TweenScale(&TransformOf(go, "SetScaleAndCallBack"), scale, time)
        .SetEase(Ease::Linear)
        .OnComplete(CallOnceAndRelease(function));
}

void RegisterLuaUtilTweens() {
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilTweens;
        c.StaticMethod("TweenScaleTo", &S::TweenScaleTo).Args({"go", "endvalue", "duration"}).Doc("local scale");
        c.StaticMethod("TweenPositionTo", &S::TweenPositionTo)
            .Args({"go", "endvalue", "duration"})
            .Doc("world position");
        c.StaticMethod("TweenAlphaTo", &S::TweenAlphaTo).Args({"go", "endvalue", "duration"}).Doc("no effect");
        c.StaticMethod("SetTweenAnchorPos", &S::SetTweenAnchorPos)
            .Args({"rect", "endvalue", "duration", "func"})
            .Doc("anchored position to (endvalue.x, endvalue.y), then function(); nil rect does nothing");
        // The script-side names differ from the C++ ones because end and function are reserved
        // words in Lua.
        c.StaticMethod("SetTweenTo", &S::SetTweenTo)
            .Args({"start", "finish", "duration", "func", "callback"})
            .Doc("function(value) on every update from start to end, then callback() when given");
        c.StaticMethod("SetScaleAndPos", &S::SetScaleAndPos)
            .Args({"rect", "endPos", "scale", "time", "func"})
            .Doc("uniform scale and anchored position together; function() when the move ends");
        c.StaticMethod("SetDoScale", &S::SetDoScale)
            .Args({"rect", "scale", "time", "count"})
            .Doc("to scale and back, count times; ends at the starting scale");
        c.StaticMethod("SetScaleAndCallBack", &S::SetScaleAndCallBack)
            .Args({"go", "scale", "time", "func"})
            .Doc("linear uniform scale, then function()");
    });
}

}  // namespace tessary
