// Waypoint flights: hop timing with its wait, the one-frame gap between hops, hops added while
// flying, the end action run once from a script, and an empty queue.
#include <gtest/gtest.h>

#include "ui/UiScreenFixture.h"
#include "ui/effects/FlyCoin.h"

namespace tessary::testing {
namespace {

struct Icon : UiScreenFixture {
    RectTransform* rect = nullptr;
    FlyCoin* fly = nullptr;
    Handle<SceneObject> handle;

    Icon() {
        rect = NewRect("Icon", canvas, {20, 20});
        fly = rect->sceneObject()->AddComponent<FlyCoin>();
        handle = rect->sceneObject()->GetHandle();
        EXPECT_TRUE(env->SetGlobal("fly", fly));
    }
};

TEST(FlyCoinTest, HopsWaitThenMoveAndTheEndActionRunsOnceBeforeTheIconGoes) {
    Icon f;
    f.Run(R"(
        ends = 0
        fly:AddEndPoint(native.Vector2(100, 50), 1, 0.5)
        fly:AddEndAction(function() ends = ends + 1 end)
        fly:StartTween()
    )");
    EXPECT_TRUE(f.fly->_isTween);
    f.FramesUntil([] { return false; }, 0.5);
    EXPECT_NEAR(f.rect->anchoredPosition().x, 0.0f, 1.0f);  // still waiting
    f.fly->AddEndPoint(Vector2(-40, 10), 0.2f, 0.0f);  // joins the running flight
    f.FramesUntil([&] { return !f.fly->_isTween; }, 2.0);
    EXPECT_NEAR(f.now, 1.5, 0.02);
    EXPECT_NEAR(f.rect->anchoredPosition().x, 100.0f, 1e-3);
    EXPECT_NEAR(f.rect->anchoredPosition().y, 50.0f, 1e-3);
    f.Frame();
    EXPECT_TRUE(f.fly->_isTween);  // the next hop one frame later
    f.FramesUntil([&] { return f.handle.IsNull(); }, 1.0);
    EXPECT_TRUE(f.handle.IsNull());
    EXPECT_EQ(f.env->GetGlobal<int>("ends").value_or(-1), 1);
}

TEST(FlyCoinTest, EmptyQueueRunsTheEndActionAndDestroysAtOnce) {
    Icon f;
    int ends = 0;
    f.fly->AddEndAction([&] { ++ends; });
    f.fly->StartTween();
    EXPECT_EQ(ends, 1);
    f.fly->StartTween();
    f.Frame();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(f.handle.IsNull());
}

}  // namespace
}  // namespace tessary::testing
