// The prize-wheel marquee driven frame by frame: spins land on the chosen slot through their fast
// and slowing phases, the idle loop, ring set-up from a script table and the degenerate rings.
#include <gtest/gtest.h>

#include <vector>

#include "ui/UiScreenFixture.h"
#include "ui/marquee/UIMarqueeLogic.h"

namespace tessary::testing {
namespace {

// Fixture for the ring tests. Slot i stands at x = 50 * i and the marker shares the slots' parent,
// so comparing the marker's x with a slot's x shows which slot it sits on. A ring size of 0
// installs an empty ring.
struct Wheel : UiScreenFixture {
    UIMarqueeLogic* wheel = nullptr;
    RectTransform* marker = nullptr;
    std::vector<RectTransform*> slots;

    explicit Wheel(int ringSize = 8) {
        SceneObject* obj = NewRect("Wheel", canvas, {400, 400})->sceneObject();
        marker = NewRect("Marker", obj->transform(), {40, 40});
        wheel = obj->AddComponent<UIMarqueeLogic>();
        wheel->MoveAnchor = Handle<RectTransform>(marker);
        std::vector<Handle<RectTransform>> ring;
        for (int i = 0; i < ringSize; ++i) {
            slots.push_back(NewRect("Slot" + std::to_string(i), obj->transform(), {40, 40},
                                    {static_cast<float>(i * 50), 10.0f}));
            ring.emplace_back(slots.back());
        }
        wheel->SetPathAnchors(ring);
        EXPECT_TRUE(env->SetGlobal("wheel", wheel));
    }
};

// From slot 3 the spin makes 14 + 4 = 18 steps, and 3 + 18 = 21 is slot 5 on a ring of 8. The step
// times are rebuilt from outside by watching the index after each 0.01 s frame; the fast interval
// of 0.02 s is longer than a frame, so steps are not merged.
TEST(UIMarqueeLogicTest, SpinOfTheDefaultsTakesFourteenFastAndFourSlowingStepsThenCallsBack) {
    Wheel f;
    f.wheel->current_index = 3;
    f.Run("done = false; wheel:SetExpediteLoop(5, function() done = true end)");
    double doneAt = -1;
    std::vector<double> stepTimes;
    int last = f.wheel->GetCurrentIndex();
    // 400 frames cover 4 s, while the spin needs about 0.28 + 2.3 + 0.1 = 2.68 s. A step taken
    // after the end would therefore be recorded too and break the count of 18.
    for (int i = 0; i < 400; ++i) {
        f.Frame(0.01);
        if (f.wheel->GetCurrentIndex() != last) {
            stepTimes.push_back(f.now);
            last = f.wheel->GetCurrentIndex();
        }
        if (doneAt < 0 && f.env->GetGlobal<bool>("done").value_or(false)) doneAt = f.now;
    }
    // Fatal on purpose: the checks below read stepTimes up to index 17.
    ASSERT_EQ(stepTimes.size(), 18u);
    EXPECT_EQ(f.wheel->GetCurrentIndex(), 5);
    EXPECT_NEAR(f.marker->anchoredPosition().x, f.slots[5]->anchoredPosition().x, 1e-4);
    // Fast phase: one step every 0.02 s (within a frame).
    EXPECT_NEAR(stepTimes[13], 14 * 0.02, 14 * 0.011);
    // Slowing phase: the configured waits, in order.
    const double waits[] = {0.5, 0.5, 0.6, 0.7};
    // stepTimes[13] is the last fast step, so the first difference is the wait before the first
    // slowing step. The tolerance is one frame plus rounding.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(stepTimes[14 + i] - stepTimes[13 + i], waits[i], 0.011) << i;
    ASSERT_GT(doneAt, 0);
    EXPECT_NEAR(doneAt - stepTimes[17], 0.1, 0.011);
    EXPECT_FALSE(f.wheel->IsRunning());
}

TEST(UIMarqueeLogicTest, EverySpinLandsOnItsTargetAlsoWhenTheTargetIsBeforeTheCurrentSlot) {
    struct Case {
        int ring, moves, current, target;
        std::vector<float> slow;
    };
    // In the second case four slowing steps from slot 0 would already pass slot 1, so the fast
    // count has to be 5 or 5 plus whole laps: 5 + 4 = 9 steps, which is slot 1 on a ring of 8.
    const Case cases[] = {
        {8, 16, 3, 5, {0.5f, 0.5f, 0.6f, 0.7f}},
        {8, 2, 0, 1, {0.1f, 0.1f, 0.1f, 0.1f}},  // F = 2 + 1 - 2 - 4 < 0
        {8, 16, 6, 2, {0.1f, 0.1f}},             // target before the current slot
        {5, 0, 4, 0, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
        {1, 16, 0, 0, {0.1f}},
        {3, -7, 2, 1, {}},                       // a negative nominal count
    };
    for (const Case& c : cases) {
        Wheel f(c.ring);
        f.wheel->default_moveCount = c.moves;
        f.wheel->decelerate_interval = c.slow;
        f.wheel->expedite_interval = 0.01f;
        f.wheel->current_index = c.current;
        // Read before the spin starts, while current_index still holds the case's starting slot.
        EXPECT_GE(f.wheel->FastStepCount(c.target), 0);
        f.Run("finished = false; wheel:SetExpediteLoop(" + std::to_string(c.target) +
              ", function() finished = true end)");
        // Waits for the callback and not for the index: on the ring of one slot the index stays 0
        // throughout.
        ASSERT_TRUE(f.FramesUntil([&] { return f.env->GetGlobal<bool>("finished").value_or(false); }, 5.0))
            << c.ring << " " << c.current << " -> " << c.target;
        EXPECT_EQ(f.wheel->GetCurrentIndex(), c.target) << c.ring << " " << c.current << " -> " << c.target;
    }
}

TEST(UIMarqueeLogicTest, IdleLoopStepsEveryIntervalAndANewLoopStopsTheSpin) {
    Wheel f;
    f.wheel->current_index = 6;
    f.wheel->SetNormalLoop(-1);  // keeps the current slot
    EXPECT_EQ(f.wheel->GetCurrentIndex(), 6);
    EXPECT_NEAR(f.marker->anchoredPosition().x, f.slots[6]->anchoredPosition().x, 1e-4);
    // A condition that is never true just lets the given time pass. 0.95 s is short of the 1 s
    // interval, and the next 0.1 s crosses it.
    f.FramesUntil([] { return false; }, 0.95);
    EXPECT_EQ(f.wheel->GetCurrentIndex(), 6);
    f.FramesUntil([] { return false; }, 0.1);
    EXPECT_EQ(f.wheel->GetCurrentIndex(), 7);
    f.FramesUntil([] { return false; }, 1.0);
    EXPECT_EQ(f.wheel->GetCurrentIndex(), 0);  // wraps past the end

    f.Run("called = false; wheel:SetExpediteLoop(4, function() called = true end)");
    f.wheel->SetNormalLoop(2);  // stops the spin: its callback never runs
    EXPECT_EQ(f.wheel->GetCurrentIndex(), 2);
    // 4 s is longer than the whole spin would take, so a callback left pending would show up here.
    f.FramesUntil([] { return false; }, 4.0);
    EXPECT_FALSE(f.env->GetGlobal<bool>("called").value_or(true));
    f.wheel->StopCoroutine();
    const int at = f.wheel->GetCurrentIndex();
    f.FramesUntil([] { return false; }, 2.0);
    EXPECT_EQ(f.wheel->GetCurrentIndex(), at);
}

// The callback runs as the spin ends, so the loop it starts must survive that ending: IsRunning
// stays true and the index moves on from 2 to 3 after one interval.
TEST(UIMarqueeLogicTest, CallbackMayStartTheIdleLoopAgain) {
    Wheel f;
    f.wheel->expedite_interval = 0.01f;
    f.Run("wheel:SetExpediteLoop(2, function() stopped = wheel:GetCurrentIndex(); wheel:SetNormalLoop(-1) end)");
    // The global does not exist until the callback assigns it, so its presence marks the end of
    // the spin.
    ASSERT_TRUE(f.FramesUntil([&] { return f.env->GetGlobal<int>("stopped").has_value(); }, 5.0));
    EXPECT_EQ(f.env->GetGlobal<int>("stopped").value_or(-1), 2);
    EXPECT_TRUE(f.wheel->IsRunning());
    f.FramesUntil([] { return false; }, 1.05);
    EXPECT_EQ(f.wheel->GetCurrentIndex(), 3);  // idling on from the slot it stopped on
}

TEST(UIMarqueeLogicTest, RingFromAScriptTablePicksTheConfigurationForItsSize) {
    Wheel f(0);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(f.env->SetGlobal("s" + std::to_string(i), f.NewRect("S", f.canvas, {10, 10}, {i * 10.0f, 0})));
    }
    MarqueeCustomConfig big{12, {0.2f}, 20};
    MarqueeCustomConfig exact{8, {0.3f, 0.3f}, 30};
    MarqueeCustomConfig small{4, {0.4f}, 40};
    // For 8 slots the entry for 12 fits first, the entry for 8 fits more tightly and replaces it,
    // and the entry for 4 is too small. That leaves 30 moves and two waits of 0.3 s.
    f.wheel->marqueeConfigs = {big, exact, small};
    f.Run("wheel:SetPathAnchors({s0, s1, s2, s3, s4, s5, s6, s7})");
    ASSERT_EQ(f.wheel->PathAnchors.size(), 8u);
    EXPECT_NEAR(f.wheel->PathAnchors[7]->anchoredPosition().x, 70.0f, 1e-4);
    EXPECT_EQ(f.wheel->default_moveCount, 30);  // the last entry whose running minimum covers 8
    EXPECT_EQ(f.wheel->decelerate_interval, (std::vector<float>{0.3f, 0.3f}));
    // Holes and values that are not rectangles leave empty slots; stepping over them is harmless.
    f.Run("wheel:SetPathAnchors({s0, 'x', s2})");
    ASSERT_EQ(f.wheel->PathAnchors.size(), 3u);
    EXPECT_TRUE(f.wheel->PathAnchors[1].IsNull());
    f.wheel->normal_interval = 0.0f;  // a step every frame, never a busy loop
    // With a zero interval two frames make two steps, 0 to 1 to 2, passing through the empty slot
    // 1.
    f.wheel->SetNormalLoop(0);
    f.Frame();
    f.Frame();
    EXPECT_EQ(f.wheel->GetCurrentIndex(), 2);
}

TEST(UIMarqueeLogicTest, EmptyRingAndBadTargetsEndAtOnce) {
    {
        Wheel f(0);
        f.wheel->SetNormalLoop(3);
        EXPECT_FALSE(f.wheel->IsRunning());
        // An empty ring has nothing to spin over, yet the callback runs once, before any frame
        // passes, so a script waiting for it can continue.
        f.Run("calls = 0; wheel:SetExpediteLoop(0, function() calls = calls + 1 end)");
        EXPECT_EQ(f.env->GetGlobal<int>("calls").value_or(-1), 1);
    }
    Wheel g(4);
    // Unlike the empty ring, a target outside 0 to 3 is logged and refused: nothing starts, and
    // the callback is not called even after 3 s.
    g.Run("calls = 0; wheel:SetExpediteLoop(9, function() calls = calls + 1 end)");
    EXPECT_FALSE(g.wheel->IsRunning());
    EXPECT_TRUE(g.log->Contains("target 9 is not a ring position"));
    g.FramesUntil([] { return false; }, 3.0);
    EXPECT_EQ(g.env->GetGlobal<int>("calls").value_or(-1), 0);
}

}  // namespace
}  // namespace tessary::testing
