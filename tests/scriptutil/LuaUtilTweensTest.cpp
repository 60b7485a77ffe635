// [scriptutil] The tween family of native.LuaUtil from Lua, over the world's tween manager: where the
// tweens end, when the callbacks run, and that every callback is released after its last call (a
// released function is collected, which a weak table shows).
#include <gtest/gtest.h>

#include "ScriptUtilFixture.h"

namespace tessary {
namespace {

using LuaUtilTweensTest = testing::ScriptUtilFixture;

// `held` counts the script functions that something still references.
constexpr const char* kWeak = R"(
    held = setmetatable({}, {__mode = 'k'})
    function Held() collectgarbage(); collectgarbage(); local n = 0; for _ in pairs(held) do n = n + 1 end; return n end
)";

// The arguments are target scale, time per half-cycle and number of cycles. Three cycles are six
// half-cycles of 0.1, or 0.6 in all, and an even number of them ends where it began. The 1.2 is an
// absolute scale, not a factor: 0.8 times 1.2 would be 0.96.
TEST_F(LuaUtilTweensTest, SetDoScaleEndsAtTheStartingScale) {
    RectTransform* rect = Box("Icon", {100, 100}, {10, 10});
    rect->SetLocalScale({0.8f, 0.8f, 0.8f});
    Global("icon", rect);
    Run("native.LuaUtil.SetDoScale(icon, 1.2, 0.1, 3)");
    Frame(0.1);
    EXPECT_NEAR(rect->localScale().x, 1.2f, 1e-4) << "after the first half-cycle";
    // Thirty steps of 0.02 make 0.6, while only 0.5 of the tween is left.
    Frame(0.02, 30);  // the remaining five half-cycles and then some
    EXPECT_NEAR(rect->localScale().x, 0.8f, 1e-4);
    EXPECT_NEAR(rect->localScale().z, 0.8f, 1e-4);
}

TEST_F(LuaUtilTweensTest, SetTweenToWithAndWithoutCallback) {
    // Must run before the snippets below, which write to `held`.
    Run(kWeak);
    Run(R"(
        values, done = {}, 0
        local f = function(v) values[#values + 1] = v end
        held[f] = true
        native.LuaUtil.SetTweenTo(2, 10, 0.1, f, nil)
        f = nil
    )");
    // Ten steps of 0.02 cover 0.2, twice the tween's duration, so it has surely ended.
    Frame(0.02, 10);
    // More than two calls mean that the setter also runs along the way, not just at the two ends.
    EXPECT_GT(Eval<int>("#values"), 2);
    EXPECT_NEAR(Eval<double>("values[#values]"), 10.0, 1e-5);
    EXPECT_EQ(Eval<int>("Held()"), 0) << "function is released on completion";

    // The duration of 0.05 is no multiple of the 0.02 step, so the tween ends inside the third
    // frame, at 0.06. The last value must still be 1 and not overshoot.
    Run(R"(
        local f = function(v) last = v end
        local cb = function() done = done + 1 end
        held[f], held[cb] = true, true
        native.LuaUtil.SetTweenTo(0, 1, 0.05, f, cb)
        f, cb = nil, nil
    )");
    Frame(0.02, 10);
    EXPECT_EQ(Eval<int>("done"), 1);
    EXPECT_NEAR(Eval<double>("last"), 1.0, 1e-5);
    EXPECT_EQ(Eval<int>("Held()"), 0);
}

TEST_F(LuaUtilTweensTest, MoveAndScaleTweensCallBackOnceAndRelease) {
    RectTransform* rect = Box("Panel", {100, 100}, {10, 10});
    Global("panel", rect);
    Run(kWeak);
    Run(R"(
        local U = native.LuaUtil
        calls = {}
        local moved = function() calls[#calls + 1] = 'moved' end
        local scaled = function() calls[#calls + 1] = 'scaled' end
        held[moved], held[scaled] = true, true
        U.SetTweenAnchorPos(panel, native.Vector3(30, 40, 0), 0.1, moved)
        U.SetTweenAnchorPos(nil, native.Vector3(30, 40, 0), 0.1, function() calls[#calls + 1] = 'nil rect' end)
        U.SetScaleAndCallBack(panel.gameObject, 2, 0.1, scaled)
        moved, scaled = nil, nil
    )");
    Frame(0.02, 10);
    // Both tweens last 0.1, and their callbacks are expected in the order the tweens were started.
    // The absence of 'nil rect' shows that a call without a rect never runs its callback.
    EXPECT_EQ(Eval<std::string>("table.concat(calls, ',')"), "moved,scaled");
    EXPECT_NEAR(rect->anchoredPosition().x, 30.0f, 1e-4);
    EXPECT_NEAR(rect->localScale().x, 2.0f, 1e-4);
    // `calls` is not reset, so this callback lands in the third slot. It is a single function for
    // two animations, position and scale.
    Run(R"(
        local both = function() calls[#calls + 1] = 'both' end
        held[both] = true
        native.LuaUtil.SetScaleAndPos(panel, native.Vector3(-5, 6, 0), 0.5, 0.1, both)
    )");
    Frame(0.02, 10);
    EXPECT_EQ(Eval<std::string>("calls[3]"), "both");
    EXPECT_NEAR(rect->anchoredPosition().y, 6.0f, 1e-4);
    EXPECT_NEAR(rect->localScale().y, 0.5f, 1e-4);
    // Checked last, so it covers all three tracked functions at once.
    EXPECT_EQ(Eval<int>("Held()"), 0);
}

TEST_F(LuaUtilTweensTest, ScaleAndPositionOfSceneObjects) {
    SceneObject* go = world.CreateObject("Prop");
    Global("prop", go);
    // Scale and position are tweened on the same object at the same time, so neither may cancel
    // the other. The alpha tween is started alongside them, without a check on its result.
    Run(R"(
        native.LuaUtil.TweenScaleTo(prop, native.Vector3(2, 3, 4), 0.1)
        native.LuaUtil.TweenPositionTo(prop, native.Vector3(5, 0, -5), 0.1)
        native.LuaUtil.TweenAlphaTo(prop, 0, 0.1)
    )");
    Frame(0.02, 10);
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 3, 4));
    EXPECT_EQ(go->transform()->position(), Vector3(5, 0, -5));
}

}  // namespace
}  // namespace tessary
