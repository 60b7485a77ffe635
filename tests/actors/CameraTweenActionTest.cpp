// [actors] Tweened camera flights: reaching the pose, the rotation time, kills and overlapping
// flights with their script callbacks, and the script view.
#include <string>

#include "actors/CameraTweenAction.h"
#include "platform/script/LuaEnv.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPhase.h"
#include "platform/tween/Tweens.h"
#include "ActorFixture.h"

namespace tessary::actors_test {
namespace {

// Joins a tween manager, a script environment and a camera action, so a test can start flights,
// advance them with Frames and read which callbacks ran, and in what order.
class CameraTweenActionTest : public ActorFixture {
protected:
    void SetUp() override {
        AttachTweens(world_);
        action_ = world_.CreateObject("Camera")->AddComponent<CameraTweenAction>();
        target_ = world_.CreateObject("Pose")->transform();
        target_->SetPositionAndRotation({10, 4, -2}, Quaternion::Euler(20, 90, 0));
        ASSERT_TRUE(env_.SetGlobal("action", action_));
        ASSERT_TRUE(env_.SetGlobal("pose", target_));
        // done(name) returns a closure that appends its name to calls, so both the order and the
        // number of callbacks can be checked.
        ASSERT_TRUE(env_.DoString("calls = {} function done(name) return function() calls[#calls + 1] = name end end").ok);
    }
    LuaFunction Done(const std::string& name) {
        const LuaResult r = env_.DoString("return done('" + name + "')");
        EXPECT_TRUE(r.ok) << r.error;
        return *r.values.at(0).To<LuaFunction>();
    }
    std::string Calls() {
        const LuaResult r = env_.DoString("return table.concat(calls, ',')");
        // On a script error the message is returned instead, so a failed comparison shows it.
        return r.ok ? r.values.at(0).AsString() : r.error;
    }
    Transform* Cam() const { return action_->transform(); }

    LuaEnv env_;
    // Declared before scoped_, which refers to it, so the manager is built first and destroyed
    // after the scope.
    TweenManager tweens_;
    ScopedTweenManager scoped_{tweens_};
    CameraTweenAction* action_ = nullptr;
    Transform* target_ = nullptr;
};

TEST_F(CameraTweenActionTest, FliesToTheTargetPoseAndReportsOnce) {
    struct Case {
        float rotationTime;
        float turnedAtOneSecond;  // fraction of the turn done after 1 s (OutQuad)
    };
    // A rotation time of -1 makes the turn last as long as the 1 s flight, so it is complete after
    // 1 s. With 2 s it is at half time, and OutQuad gives 1 - 0.5 x 0.5 = 0.75.
    for (const Case& c : {Case{-1, 1.0f}, Case{2, 0.75f}}) {
        SCOPED_TRACE(c.rotationTime);
        // Both cases share one camera, so the pose and the list of calls are reset for each.
        Cam()->SetPositionAndRotation(Vector3::zero(), Quaternion::identity());
        ASSERT_TRUE(env_.DoString("calls = {}").ok);
        action_->TweenAction(target_, Done("a"), 1.0f, c.rotationTime);
        EXPECT_TRUE(action_->IsTweening());
        Frames(50);
        EXPECT_NEAR(Vector3::Distance(Cam()->position(), target_->position()), 0.0f, 1e-3f);
        // One minus the angle still to go over the whole angle gives the share of the turn already
        // made.
        const float turned = 1.0f - Quaternion::Angle(Cam()->rotation(), target_->rotation()) /
                                        Quaternion::Angle(Quaternion::identity(), target_->rotation());
        EXPECT_NEAR(turned, c.turnedAtOneSecond, 0.02f);
        // This brings the time to 2.2 s, past the longer rotation; the callback must still have
        // run just once.
        Frames(60);
        EXPECT_NEAR(Quaternion::Angle(Cam()->rotation(), target_->rotation()), 0.0f, 0.01f);
        EXPECT_FALSE(action_->IsTweening());
        EXPECT_EQ(Calls(), "a");
    }
}

TEST_F(CameraTweenActionTest, KillCallsTheFunctionOnceAndStopsPartWay) {
    action_->TweenAction(Vector3(10, 0, 0), Done("k"), 1.0f, -1.0f);
    Frames(25);
    action_->KillAction();
    // The first kill ends the flight and calls its function; the second finds no flight and must
    // not call it again.
    action_->KillAction();
    const float x = Cam()->position().x;
    EXPECT_GT(x, 1.0f);
    EXPECT_LT(x, 9.5f);
    Frames(50);
    EXPECT_EQ(Cam()->position().x, x);
    EXPECT_EQ(Calls(), "k");
    EXPECT_FALSE(action_->IsTweening());
    // A null target flies nowhere and keeps the function uncalled.
    action_->TweenAction(static_cast<Transform*>(nullptr), Done("none"), 1.0f, -1.0f);
    EXPECT_FALSE(action_->IsTweening());
}

TEST_F(CameraTweenActionTest, AnOlderFlightEndingLaterLeavesTheNewerOne) {
    // Starting the second flight does not kill the first. Both run, and sequence refers to the one
    // started last.
    action_->TweenAction(Vector3(0, 5, 0), Done("short"), 0.5f, -1.0f);
    action_->TweenAction(Vector3(0, 0, 8), Vector3(0, 45, 0), Done("long"), 2.0f, -1.0f);
    const Sequence newer = action_->sequence;
    // 0.6 s: the short flight has ended and the long one is under way. The ending flight may not
    // clear sequence, because that now belongs to the newer one.
    Frames(30);
    EXPECT_EQ(Calls(), "short");
    EXPECT_TRUE(action_->IsTweening()) << "the newer flight is still the current one";
    EXPECT_TRUE(action_->sequence == newer);
    // The kill reaches the long flight well before its 2 s are up, and its callback is added after
    // short.
    action_->KillAction();
    EXPECT_EQ(Calls(), "short,long");
    EXPECT_FALSE(action_->IsTweening());
}

TEST_F(CameraTweenActionTest, ScriptsFlyTheCamera) {
    const LuaResult r = env_.DoString(R"(
        action:TweenAction(native.Vector3(1, 2, 3), native.Vector3(0, 90, 0), done("s"), 0.2, -1)
        return tostring(action.IsTweening)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values.at(0).AsString(), "true");
    // 0.4 s, twice the flight time of 0.2 s; the rotation time of -1 lets the turn end with the
    // flight.
    Frames(20);
    EXPECT_NEAR(Vector3::Distance(Cam()->position(), {1, 2, 3}), 0.0f, 1e-3f);
    EXPECT_NEAR(Yaw(Cam()), 90.0f, 0.01f);
    EXPECT_EQ(Calls(), "s");
}

}  // namespace
}  // namespace tessary::actors_test
