// The tween phase of the world's frame and the Transform shortcuts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenPhase.h"

namespace tessary {
namespace {

// Notes the local x seen in Update and LateUpdate, to place the tween phase between them.
class XProbe : public Behaviour {
    // The macro names the class and its base, and the test below then adds the probe to an object
    // by type.
    TESSARY_COMPONENT(XProbe, Behaviour)

public:
    // Entries are kept in call order, so the list shows both the phase order and the x each phase
    // saw.
    std::vector<std::string> seen;

protected:
    // std::to_string prints a float with six decimals, which is why the expected entries read like
    // "0.250000".
    void Update() override { seen.push_back("update " + std::to_string(transform()->localPosition().x)); }
    void LateUpdate() override { seen.push_back("late " + std::to_string(transform()->localPosition().x)); }
};

// Declaration order matters here: the world takes the clock, and the installed scope refers to the
// manager. Members are destroyed in reverse, so the installation ends before its manager goes, and
// the manager goes before the world.
class TransformTweens : public ::testing::Test {
protected:
    // The body runs once the members below are constructed, so world and manager both exist when
    // they are joined.
    TransformTweens() { AttachTweens(world, manager); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    TweenManager manager;
    ScopedTweenManager installed{manager};
};

TEST_F(TransformTweens, TweensRunAfterUpdateAndBeforeLateUpdate) {
    SceneObject* go = world.CreateObject("Probe");
    auto* probe = go->AddComponent<XProbe>();
    TweenLocalMoveX(go->transform(), 1.0f, 1.0f).SetEase(Ease::Linear);
    // Frames of 0.25 s (the world caps a frame's scaled delta at a third of a second).
    world.RunFrame(0.25);
    world.RunFrame(0.25);
    // In each frame Update still sees the x of the frame before, and LateUpdate sees it moved by
    // 0.25. A tween phase before Update would give "update 0.250000" as the first entry.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"update 0.000000", "late 0.250000", "update 0.250000",
                                                     "late 0.500000"}));
}

TEST_F(TransformTweens, ShortcutsDriveTheTransformProperties) {
    SceneObject* parent = world.CreateObject("Parent");
    // The parent's offset makes world and local values differ: the world target x of 12 is a local
    // x of 2.
    parent->transform()->SetPosition(Vector3(10, 0, 0));
    SceneObject* go = world.CreateObject("Item", parent->transform());
    Transform* t = go->transform();
    TweenMove(t, Vector3(12, 2, 0), 1.0f).SetEase(Ease::Linear);
    TweenScale(t, 3.0f, 1.0f).SetEase(Ease::Linear);
    TweenLocalRotate(t, Vector3(0, 90, 0), 1.0f).SetEase(Ease::Linear);
    world.RunFrame(0.25);
    world.RunFrame(0.25);
    // Half of the 1 s has played: world x is halfway from 10 to 12, which is 11, or 1 in the
    // parent's space. The scale is halfway from 1 to 3.
    EXPECT_TRUE(t->position() == Vector3(11, 1, 0));
    EXPECT_TRUE(t->localPosition() == Vector3(1, 1, 0));
    EXPECT_TRUE(t->localScale() == Vector3(2, 2, 2));
    EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 45, 0)), 0.01f);
    // The three tweens were never given a target here, so the count shows that the shortcuts
    // register the transform themselves. Passing true completes them, taking the scale from 2 to
    // 3.
    EXPECT_EQ(KillTweens(t, true), 3);
    EXPECT_TRUE(t->localScale() == Vector3(3, 3, 3));
    // This keeps the default ease, so the test checks the end value and no point on the way.
    TweenRotateQuaternion(t, Quaternion::Euler(90, 0, 0), 0.5f);
    world.RunFrame(0.25);
    world.RunFrame(0.25);
    EXPECT_LT(Quaternion::Angle(t->rotation(), Quaternion::Euler(90, 0, 0)), 0.01f);
}

// Both tweens are alike except for SetUpdate(true), which makes b follow the unscaled delta. The
// check on b asks for movement and not for an exact value.
TEST_F(TransformTweens, UnscaledTweensMoveWhileTheTimeScaleIsZero) {
    Transform* a = world.CreateObject("Scaled")->transform();
    Transform* b = world.CreateObject("Unscaled")->transform();
    TweenLocalMoveY(a, 1.0f, 1.0f).SetEase(Ease::Linear);
    TweenLocalMoveY(b, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    world.time().SetTimeScale(0.0);
    world.RunFrame(0.1);  // the new scale applies from this frame
    world.RunFrame(0.25);
    EXPECT_EQ(a->localPosition().y, 0.0f);
    EXPECT_GT(b->localPosition().y, 0.0f);
}

TEST_F(TransformTweens, DestroyingTheObjectKillsItsTweensWithoutTouchingIt) {
    SceneObject* go = world.CreateObject("Doomed");
    int kills = 0;
    Tweener t = TweenLocalMove(go->transform(), Vector3(5, 0, 0), 1.0f).OnKill([&] { ++kills; });
    world.RunFrame(0.25);
    ScopedLogCapture capture;
    Destroy(go);  // deferred to the end of this frame: the tween still moves it in this frame
    world.RunFrame(0.25);
    // The tween phase runs before the deferred destruction, so the tween outlives this frame. The
    // next tween phase finds the target gone and kills it, which fires OnKill once.
    EXPECT_TRUE(t.IsActive());
    world.RunFrame(0.25);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(capture->Count(LogLevel::Error), 0u);  // no access to the destroyed transform
}

TEST_F(TransformTweens, ANullTransformGivesANullTween) {
    ScopedLogCapture capture;
    // The failure is logged and an inactive handle comes back, so a caller can go on chaining
    // calls without a null check.
    Tweener t = TweenScale(Handle<Transform>(), 2.0f, 1.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "TweenScale: the transform is null or destroyed"));
}

}  // namespace
}  // namespace tessary
