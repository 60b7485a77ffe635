// Coin bursts frame by frame: waves and lane order, one coin per frame, the two-hop flight to the
// target anchor, stopping, coins destroyed by other code, and the end report to the scripts.
#include <gtest/gtest.h>

#include <vector>

#include "ui/UiScreenFixture.h"
#include "ui/effects/CoinFlyCell.h"
#include "ui/effects/CoinFlyEffect.h"

namespace tessary::testing {
namespace {

// One reward node carries the effect, with a coin template, a start and a counter for each lane.
// The parallel lists are indexed by lane: entry j of coins, startPos and targetPos belong
// together.
struct Burst : UiScreenFixture {
    CoinFlyEffect* effect = nullptr;
    std::vector<RectTransform*> starts;
    std::vector<RectTransform*> targets;

    explicit Burst(int waves = 3, int lanes = 2) {
        SceneObject* obj = NewRect("Reward", canvas, {800, 600})->sceneObject();
        effect = obj->AddComponent<CoinFlyEffect>();
        for (int j = 0; j < lanes; ++j) {
            SceneObject* coin = NewRect("Coin" + std::to_string(j), canvas, {20, 20})->sceneObject();
            coin->AddComponent<CoinFlyCell>();
            // The template sits under the canvas, not under a start, so the counting helpers below
            // never include it.
            coin->SetActive(false);
            effect->coins.push_back(coin->GetHandle());
            // Lane 0 starts at (-200, 0) and lane 1 at (-200, -100), while the counters share
            // (300, 250). Seen from lane 0's start the landing point is therefore (500, 250).
            starts.push_back(NewRect("Start" + std::to_string(j), obj->transform(), {10, 10}, {-200.0f, -100.0f * j}));
            targets.push_back(NewRect("Counter" + std::to_string(j), obj->transform(), {10, 10}, {300.0f, 250.0f}));
            effect->startPos.emplace_back(starts.back());
            effect->targetPos.emplace_back(targets.back());
        }
        // Equal bounds take the chance out of the wave count. The scatter and hop ranges stay
        // random, so tests compare positions against ranges.
        effect->coinCount = {waves, waves};
        effect->diffusion = {-5, 5};
        effect->rangePosX = {-30, 30};
        effect->rangePosY = {20, 60};
        EXPECT_TRUE(env->SetGlobal("effect", effect));
    }
    // An object marked for destruction can still be a child until it is really removed, so such
    // coins are left out.
    int CoinsUnder(int lane) const {
        int n = 0;
        for (int i = 0; i < starts[static_cast<std::size_t>(lane)]->childCount(); ++i) {
            if (!starts[static_cast<std::size_t>(lane)]->GetChild(i)->sceneObject()->IsPendingDestroy()) ++n;
        }
        return n;
    }
    int AllCoins() const {
        int n = 0;
        for (std::size_t j = 0; j < starts.size(); ++j) n += CoinsUnder(static_cast<int>(j));
        return n;
    }
};

// 3 waves x 2 lanes make 6 coins. StartAni creates the first at once and frames 0 to 4 create the
// other five; frame 5 finds nothing left and ends the burst, hence `frame < 5`.
TEST(CoinFlyEffectTest, WavesCreateOneCoinPerFrameInLaneOrderAndLandOnTheCounter) {
    Burst f(3, 2);
    f.effect->speed = 1.0f;  // slow enough that no coin lands during the burst
    f.Run("ended = 0; effect.onFlyEnd = function(e) ended = ended + 1 end; effect:StartAni()");
    std::vector<int> order;
    std::vector<int> before = {0, 0};
    // Notes a lane each time its count has risen since the last call, which turns the counts into
    // a creation order.
    const auto record = [&] {
        for (int j = 0; j < 2; ++j) {
            if (f.CoinsUnder(j) > before[static_cast<std::size_t>(j)]) order.push_back(j);
            before[static_cast<std::size_t>(j)] = f.CoinsUnder(j);
        }
    };
    record();
    EXPECT_TRUE(f.effect->IsPlaying());
    for (int frame = 0; frame < 6; ++frame) {
        f.effect->StartAni();  // changes nothing while the burst runs
        f.Frame(0.01);
        record();
        EXPECT_EQ(f.effect->IsPlaying(), frame < 5) << frame;
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(f.effect->LaunchedCount(), 6);
    // The first hop goes up 20..60 from the scatter point; the second ends on the counter.
    const Handle<Transform> coin(f.starts[0]->GetChild(0));
    // Handles are kept instead of pointers because they can still be asked for null after the coin
    // is destroyed.
    const Handle<SceneObject> first = coin->sceneObject()->GetHandle();
    // A condition that is never true simply runs the given time. The first coin is now about 0.96
    // s old, near the top of its 1 s first hop.
    f.FramesUntil([] { return false; }, 0.9);
    // The lowest height is 20 less 5 of scatter and 2 of slack, so 13; the highest is 60 + 5 + 2 =
    // 67.
    EXPECT_GE(coin->localPosition().y, 20.0f - 5.0f - 2.0f);
    EXPECT_LE(coin->localPosition().y, 60.0f + 5.0f + 2.0f);
    f.FramesUntil([] { return false; }, 1.0);
    const Vector3 landing = f.starts[0]->InverseTransformPoint(f.targets[0]->position());
    ASSERT_FALSE(coin.IsNull());
    EXPECT_NEAR((coin->localPosition() - landing).magnitude(), 0.0f, 5.0f);
    f.FramesUntil([&] { return first.IsNull(); }, 0.2);
    EXPECT_TRUE(first.IsNull());  // destroyed at the end of its second hop, about 2 x speed after creation
    EXPECT_EQ(f.env->GetGlobal<int>("ended").value_or(-1), 0);  // later coins still fly
    f.FramesUntil([&] { return f.AllCoins() == 0; }, 0.5);
    // One more frame lets the effect notice that the last coin is gone and report the end.
    f.Frame();
    EXPECT_EQ(f.env->GetGlobal<int>("ended").value_or(-1), 1);
    f.FramesUntil([] { return false; }, 1.0);
    EXPECT_EQ(f.env->GetGlobal<int>("ended").value_or(-1), 1);  // once
}

TEST(CoinFlyEffectTest, StopDuringTheBurstDestroysFlyingCoinsAndAfterItLeavesThemAlone) {
    {
        Burst f(3, 2);
        f.effect->StartAni();
        f.Frame();
        f.Frame();
        // One coin comes from StartAni itself and one from each of the two frames.
        EXPECT_EQ(f.AllCoins(), 3);
        f.Run("effect:StopAni()");
        EXPECT_FALSE(f.effect->IsPlaying());
        f.Frame();
        EXPECT_EQ(f.AllCoins(), 0);
        EXPECT_EQ(f.effect->LaunchedCount(), 0);
    }
    Burst g(1, 2);
    // Two hops of 2 s keep both coins in the air for the whole test, so a missing coin could only
    // be the work of StopAni.
    g.effect->speed = 2.0f;
    g.effect->StartAni();
    g.Frame();
    g.Frame();
    EXPECT_FALSE(g.effect->IsPlaying());
    g.effect->StopAni();  // the burst has ended: nothing happens
    g.Frame();
    EXPECT_EQ(g.AllCoins(), 2);
}

// Four coins are launched. One is destroyed while the burst still runs and one after the last
// launch; the remaining two must be enough to bring the end report, and it must come once.
TEST(CoinFlyEffectTest, CoinsDestroyedByOtherCodeAreSkippedAndTheEndIsReportedOnce) {
    Burst f(2, 2);
    f.effect->speed = 0.2f;
    f.Run("ended = 0; effect.onFlyEnd = function(e) ended = ended + 1 end; effect:StartAni()");
    f.Frame();
    DestroyImmediate(f.starts[0]->GetChild(0)->sceneObject());
    f.Frame();
    f.Frame();
    ASSERT_GT(f.AllCoins(), 0);
    DestroyImmediate(f.starts[1]->GetChild(0)->sceneObject());
    f.FramesUntil([&] { return f.env->GetGlobal<int>("ended").value_or(0) > 0; }, 3.0);
    // Runs on past the report, so a second one would show in the count.
    f.FramesUntil([] { return false; }, 1.0);
    EXPECT_EQ(f.env->GetGlobal<int>("ended").value_or(-1), 1);
    EXPECT_EQ(f.AllCoins(), 0);
    f.effect->StopAni();  // the set still names the destroyed cells: harmless
}

// Covers no waves, a lane with an incomplete setup, and a template without a flight cell. In each
// case the burst must end or pass over the lane instead of getting stuck.
TEST(CoinFlyEffectTest, DegenerateBursts) {
    Burst f(0, 2);
    f.effect->StartAni();  // no waves: ends at once
    EXPECT_FALSE(f.effect->IsPlaying());
    f.effect->coinCount = {2, 2};
    f.effect->targetPos.pop_back();  // lane 1 has no target: skipped, with a warning
    f.effect->StartAni();
    f.FramesUntil([&] { return !f.effect->IsPlaying(); }, 1.0);
    EXPECT_EQ(f.CoinsUnder(1), 0);
    EXPECT_TRUE(f.log->Contains("lane 1 has no coin template, start or target"));
    // A coin template without a cell is scattered and stays.
    Burst g(1, 1);
    // The copy is still created under its start, but with no cell there is nothing to launch or to
    // destroy it on landing: one coin remains and the launched count stays 0.
    DestroyImmediate(g.effect->coins[0]->GetComponent<CoinFlyCell>());
    g.effect->StartAni();
    g.FramesUntil([] { return false; }, 2.0);
    EXPECT_EQ(g.AllCoins(), 1);
    EXPECT_EQ(g.effect->LaunchedCount(), 0);
}

}  // namespace
}  // namespace tessary::testing

namespace tessary::testing {
namespace {

// The fixture starts with one wave and the script raises it to two, so the final count of 2 shows
// that the range written from Lua was used.
TEST(CoinFlyEffectTest, SettingsAndCellFlightFromScripts) {
    Burst f(1, 1);
    SceneObject* loose = f.NewRect("Loose", f.canvas, {10, 10})->sceneObject();
    loose->AddComponent<CoinFlyCell>();
    ASSERT_TRUE(f.env->SetGlobal("cell", loose->GetComponent<CoinFlyCell>()));
    f.Run(R"(
        local waves = native.RangeType()
        waves.Min = 2
        waves.Max = 2
        effect.coinCount = waves
        effect.speed = 0.1
        assert(effect.coinCount.Min == 2 and #effect.coins == 1 and #effect.startPos == 1)
        cell:ToFlyCell({native.Vector3(0, 50, 0), native.Vector3(80, 0, 0)}, 0.1)
        assert(cell.sequence)
        effect:StartAni()
    )");
    const Handle<SceneObject> looseHandle = loose->GetHandle();
    // With 0.1 s for each hop, 0.15 s falls in the middle of the second one, between heights 50
    // and 0. The check of 25 with a tolerance of 25 accepts that whole span.
    f.FramesUntil([] { return false; }, 0.15);
    ASSERT_FALSE(looseHandle.IsNull());
    EXPECT_NEAR(loose->transform()->localPosition().y, 25.0f, 25.0f);  // on the way down from the first point
    f.FramesUntil([&] { return looseHandle.IsNull(); }, 1.0);
    EXPECT_TRUE(looseHandle.IsNull());
    EXPECT_EQ(f.effect->LaunchedCount(), 2);
}

}  // namespace
}  // namespace tessary::testing
