// Callbacks, kill and completion, restart, From and relative values, targets and ids.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

using tween_test::TweenFixture;
using Events = std::vector<std::string>;

// The first update covers half of the 0.5 s and fires start and update. The second reaches the
// end, where the order is fixed: the value update first, then step, complete and kill. The last
// step shows that a finished tween fires nothing more.
TEST_F(TweenFixture, NaturalEndFiresUpdateStepCompleteThenKill) {
    Tweener t = Linear(1.0f, 0.5f);
    log.Watch(t);
    Step(0.25);
    EXPECT_EQ(log.events, (Events{"start", "update"}));
    log.Clear();
    Step(0.25);
    EXPECT_EQ(log.events, (Events{"update", "step", "complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
    Step(0.25);
    EXPECT_EQ(log.events.size(), 4u);
}

// A plain Kill leaves x where the last update put it, at 0.25, and skips step and complete.
// Repeating it on the dead handle must not fire kill again.
TEST_F(TweenFixture, KillWithoutCompletionKeepsTheValueAndFiresOnlyKill) {
    Tweener t = Linear(1.0f, 1.0f);
    log.Watch(t);
    Step(0.25);
    log.Clear();
    t.Kill();
    EXPECT_EQ(log.events, (Events{"kill"}));
    EXPECT_EQ(x, 0.25f);
    EXPECT_FALSE(t.IsActive());
    t.Kill();  // a dead handle does nothing
    Step(0.25);
    EXPECT_EQ(log.events, (Events{"kill"}));
    EXPECT_EQ(x, 0.25f);
}

TEST_F(TweenFixture, KillWithCompletionJumpsToTheEndFirst) {
    // Three loops are set to show that completing jumps over the remaining ones with a single step
    // event, not one for each loop.
    Tweener t = Linear(1.0f, 1.0f).SetLoops(3);
    log.Watch(t);
    Step(0.25);
    log.Clear();
    t.Kill(true);
    EXPECT_EQ(log.events, (Events{"update", "step", "complete", "kill"}));
    EXPECT_EQ(x, 1.0f);
}

TEST_F(TweenFixture, KillWithCompletionBeforeTheFirstUpdateStillReadsTheStart) {
    x = 4.0f;
    // The tween is still in its delay when it is killed, so its start value has not been read yet.
    // Completion has to read it first: 4 plus the relative 2 gives 6. That is also why "start" is
    // logged.
    Tweener t = Linear(2.0f, 1.0f).SetDelay(1.0f).SetRelative();
    log.Watch(t);
    t.Kill(true);
    EXPECT_EQ(x, 6.0f);
    EXPECT_EQ(log.events, (Events{"start", "update", "step", "complete", "kill"}));
}

TEST_F(TweenFixture, CallbacksMayKillTheirOwnTween) {
    Tweener t = Linear(1.0f, 1.0f);
    t.OnUpdate([&] { t.Kill(); }).OnComplete(log.Record("complete")).OnKill(log.Record("kill"));
    // One step of 2 s passes the end of the 1 s tween, so completion would be due in this same
    // update. The kill made in OnUpdate comes first, and "complete" must not follow it.
    Step(2.0);
    EXPECT_EQ(log.events, (Events{"kill"}));
    EXPECT_EQ(x, 1.0f);  // the value of that update was applied before OnUpdate
}

// With auto-kill off, completion leaves the tween alive but not playing, and "kill" waits for an
// explicit Kill. A restart counts as a new play, so start and complete each fire a second time.
TEST_F(TweenFixture, CompleteWithAutoKillOffKeepsTheTweenForRestart) {
    Tweener t = Linear(1.0f, 0.5f).SetAutoKill(false);
    log.Watch(t);
    Step(0.5);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(log.Count("kill"), 0);
    t.Restart();
    EXPECT_EQ(x, 0.0f);  // start value applied at once
    EXPECT_TRUE(t.IsPlaying());
    Step(0.25);
    EXPECT_EQ(x, 0.5f);
    Step(0.25);
    EXPECT_EQ(log.Count("start"), 2);
    EXPECT_EQ(log.Count("complete"), 2);
    t.Kill();
    EXPECT_EQ(log.Count("kill"), 1);
}

TEST_F(TweenFixture, RestartRunsTheDelayAgainUnlessTold) {
    Tweener t = Linear(1.0f, 1.0f).SetDelay(0.5f);
    // The 0.5 s delay uses up half of this step, and the other half plays, which gives 0.5.
    Step(1.0);
    EXPECT_EQ(x, 0.5f);
    t.Restart();
    // Restart brought the delay back, so 0.25 s is still inside it and x stays at the start value.
    Step(0.25);
    EXPECT_EQ(x, 0.0f);
    // Passing false skips the delay, so the same 0.25 s now moves x to 0.25.
    t.Restart(false);
    Step(0.25);
    EXPECT_EQ(x, 0.25f);
    // Rewind also returns to the start value, but unlike Restart it leaves the tween stopped.
    t.Rewind();
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(t.IsPlaying());
}

TEST_F(TweenFixture, RelativeEndIsAnOffsetFromTheStartReadAfterTheDelay) {
    x = 2.0f;
    Linear(3.0f, 1.0f).SetRelative().SetDelay(0.5f);
    x = 10.0f;  // changed before the tween starts: the start is read when the delay ends
    // This step uses up the delay exactly, and the start is read as 10. The relative 3 then ends
    // at 13, where a start read at creation would have ended at 5.
    Step(0.5);
    Step(1.0);
    EXPECT_EQ(x, 13.0f);
}

TEST_F(TweenFixture, FromVariants) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*setup)(Tweener&);
        float applied;  // value set at once by From
        // The end is the value x had when From was called, which is 5 in each case.
        float end;
    };
    const Case cases[] = {
        // From(): the end value given becomes the start, the current value the end.
        {"From", [](Tweener& t) { t.From(); }, 1.0f, 5.0f},
        {"FromRelative", [](Tweener& t) { t.From(true); }, 6.0f, 5.0f},
        {"FromValue", [](Tweener& t) { t.From(2.0f); }, 2.0f, 5.0f},
        {"FromValueRelative", [](Tweener& t) { t.From(2.0f, true); }, 7.0f, 5.0f},
    };
    // Relative variants add the current 5: 1 + 5 = 6 and 2 + 5 = 7. Halfway, the first of these is
    // (6 + 5) / 2 = 5.5. Each tween finishes within its own round, so none is left to write x in
    // the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x = 5.0f;
        Tweener t = Linear(1.0f, 1.0f);
        c.setup(t);
        EXPECT_EQ(x, c.applied);
        Step(0.5);
        EXPECT_FLOAT_EQ(x, (c.applied + c.end) / 2);
        Step(0.5);
        EXPECT_EQ(x, c.end);
    }
}

// A value of the wrong type is an error and a call after the start is a warning. Neither changes
// the tween, which still runs from 0 to 1 and stands at 0.5 halfway.
TEST_F(TweenFixture, FromIsRefusedAfterStartAndForAnotherType) {
    ScopedLogCapture capture;
    Tweener t = Linear(1.0f, 1.0f);
    t.From(Vector3(1, 2, 3));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Tweener.From ignored"));
    Step(0.5);
    t.From(7.0f);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "already started"));
    EXPECT_EQ(x, 0.5f);
}

TEST_F(TweenFixture, TargetsAndIdsSelectTweensForBulkControl) {
    float a = 0, b = 0, c = 0;
    // The accessors hold a reference to the caller's float, so a, b and c must outlive their
    // tweens. The test ends with no tween active.
    auto make = [&](float& v) {
        return manager.To([&v] { return v; }, [&v](float n) { v = n; }, 1.0f, 1.0f);
    };
    make(a).SetTarget(1).SetEase(Ease::Linear);
    make(b).SetTarget(1).SetEase(Ease::Linear).SetId("fade");
    make(c).SetTarget(2).SetEase(Ease::Linear).SetId(42);
    Step(0.5);
    EXPECT_TRUE(manager.IsTweening(TweenTarget(1)));
    // Pausing by target stops c at 0.5 while a and b go on, so the next step does not move it.
    EXPECT_EQ(manager.Pause(TweenTarget(2)), 1);
    Step(0.25);
    EXPECT_EQ(c, 0.5f);
    // The bulk calls return how many tweens they reached. Both tweens of target 1 are completed
    // from 0.75 to 1 and removed, including the one with the id "fade".
    EXPECT_EQ(manager.Kill(TweenTarget(1), true), 2);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_FALSE(manager.IsTweening(TweenTarget(1)));
    // The "fade" tween already went with its target, so nothing is found. An unused id also gives
    // 0, while the paused tween with id 42 can still be killed.
    EXPECT_EQ(manager.KillById(TweenId(std::string("fade"))), 0);
    EXPECT_EQ(manager.KillById(TweenId(std::int64_t{7})), 0);
    EXPECT_EQ(manager.KillById(TweenId(std::int64_t{42})), 1);
    EXPECT_EQ(manager.ActiveCount(), 0);
}

// A target whose liveness the test controls, like a scene handle.
struct FakeObject {
    bool alive = true;
    // The context is the object itself, and the second argument is not needed here.
    static bool IsAlive(const void* context, std::uint64_t) {
        return static_cast<const FakeObject*>(context)->alive;
    }
    // The address serves both as the identity of the target and as the context for IsAlive. The
    // object must therefore stay in place while a tween can still ask about it.
    TweenTarget Target() const { return TweenTarget(reinterpret_cast<std::uintptr_t>(this), &IsAlive, this); }
};

TEST_F(TweenFixture, TweenOfADeadTargetIsKilledWithoutCallingItsSetter) {
    FakeObject object;
    int sets = 0;
    Tweener t = manager
                    .To([&] { return x; },
                        [&](float v) {
                            x = v;
                            ++sets;
                        },
                        1.0f, 1.0f)
                    .SetTarget(object.Target());
    log.Watch(t);
    Step(0.25);
    EXPECT_EQ(sets, 1);
    log.Clear();
    object.alive = false;
    // Liveness is checked before the setter is called, so sets stays at 1. The tween still ends in
    // an orderly way and fires kill, without update or complete.
    Step(0.25);
    EXPECT_EQ(sets, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(log.events, (Events{"kill"}));

    // Completing a tween of a dead target does not jump to the end either.
    FakeObject other;
    const float before = x;
    Tweener u = manager.To([&] { return x; }, [&](float v) { x = v; }, 9.0f, 1.0f).SetTarget(other.Target());
    other.alive = false;
    // Kill(true) would normally jump to 9, but the dead target rules that out and x keeps its
    // value.
    u.Kill(true);
    EXPECT_FALSE(u.IsActive());
    EXPECT_EQ(x, before);
}

TEST_F(TweenFixture, TweensCreatedByACallbackStartInTheNextUpdate) {
    float y = 0.0f;
    Tweener second;
    Linear(1.0f, 0.5f).OnComplete([&] {
        second = manager.To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    });
    // The first tween ends in this update and its callback creates the second one. The new tween
    // is active but gets none of this update's time, so the next 0.5 s step brings y to 0.5.
    Step(0.5);
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(second.Elapsed(), 0.0f);
    Step(0.5);
    EXPECT_EQ(y, 0.5f);
}

// An exception from a setter ends the tween that owns it: the text is logged and its kill callback
// still runs. The other tween gets its normal 0.5 in the same update.
TEST_F(TweenFixture, AFailingSetterStopsOnlyThatTween) {
    ScopedLogCapture capture;
    Tweener bad =
        manager.To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f);
    bad.OnKill(log.Record("bad kill"));
    Tweener good = Linear(1.0f, 1.0f);
    Step(0.5);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(log.events, (Events{"bad kill"}));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "setter broke"));
    EXPECT_EQ(x, 0.5f);
    EXPECT_TRUE(good.IsActive());
}

// A callback failure is treated more mildly than a setter failure. OnUpdate throws in both
// updates, and the tween still reaches its end value.
TEST_F(TweenFixture, AFailingCallbackIsLoggedAndTheTweenGoesOn) {
    ScopedLogCapture capture;
    Linear(1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("callback broke"); });
    Step(0.5);
    Step(0.5);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Tween callback failed: callback broke"));
    EXPECT_EQ(x, 1.0f);
}

TEST_F(TweenFixture, UpdateFromInsideACallbackIsRefused) {
    ScopedLogCapture capture;
    // The inner call asks for a full second, which would finish the tween. Finding x at 0.25 shows
    // that only the outer step counted.
    Linear(1.0f, 1.0f).OnUpdate([&] { manager.Update(1.0, 1.0); });
    Step(0.25);
    EXPECT_EQ(x, 0.25f);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "TweenManager.Update ignored"));
}

TEST_F(TweenFixture, EmptyAccessorsGiveANullHandle) {
    ScopedLogCapture capture;
    // An empty getter leaves nothing to read a start value from, so no tween is made. The chained
    // calls that follow show that a null handle accepts them and does nothing.
    Tweener t = manager.To(
        std::function<float()>(), [](float) {}, 1.0f, 1.0f);
    EXPECT_FALSE(t.IsActive());
    t.SetEase(Ease::InQuad).OnComplete([] {}).Kill();
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Tween not created"));
    EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(TweenFixture, RecycledObjectsDoNotReviveOldHandles) {
    Tweener first = Linear(1.0f, 0.1f);
    Step(0.1);
    EXPECT_FALSE(first.IsActive());
    const std::size_t pooled = manager.PooledCount();
    Tweener second = Linear(2.0f, 1.0f);
    EXPECT_EQ(manager.PooledCount(), pooled);  // the same object, reused
    EXPECT_FALSE(first.IsActive());
    // The old handle must not reach the second tween, although that tween now lives in the same
    // object. The kill is therefore ignored, and the two handles compare as different.
    first.Kill();
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(first == second);
}

}  // namespace
}  // namespace tessary
