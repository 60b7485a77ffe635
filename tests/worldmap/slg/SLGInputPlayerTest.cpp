// [worldmap/slg] The input surface (a short press clicks with its position, a long one does not, and
// the click the event system sends at the end of a drag is ignored) and the token walk (legs timed
// by the real-time clock whatever the time scale, arrival and end events, cell paths from scripts).
#include <gtest/gtest.h>

#include <string>

#include "SlgFixture.h"
#include "platform/anim/Animator.h"
#include "worldmap/hex/HexCell.h"

namespace tessary {
namespace {

using testing::SlgFixture;

struct InputFixture : SlgFixture {
    InputFixture() {
        EXPECT_TRUE(env->SetGlobal("surface", input));
        Run(R"(
            events = {}
            local function note(name) return function(...) events[#events + 1] = name end end
            surface.onBeginDrag = note("begin")
            surface.onDragging = note("drag")
            surface.onEndDrag = note("end")
            surface.onPointDown = note("down")
            surface.onPointUp = note("up")
            surface.onClick = function(p) events[#events + 1] = string.format("click %.0f %.0f", p.x, p.y) end
        )");
    }
    std::string Events() {
        const std::string s = Eval<std::string>("table.concat(events, ',')");
        Run("events = {}");
        return s;
    }
};

TEST(SLGInputControllerTest, ShortPressClicksLongPressAndDragDoNot) {
    InputFixture f;
    f.MoveTo(300, 200);
    f.Down();
    f.Up();
    EXPECT_EQ(f.Events(), "down,up,click 300 200");

    f.Down();
    f.Frame(0.1, 6);  // held 0.6 s of real time
    f.Up();
    EXPECT_EQ(f.Events(), "down,up");

    // A drag: the release sends up, click, end drag in that order, so the click meets _isDragging.
    f.Down();
    f.MoveTo(340, 200);
    f.MoveTo(380, 220);
    EXPECT_TRUE(f.input->IsDragging());
    f.Up();
    EXPECT_EQ(f.Events(), "down,begin,drag,drag,up,end");
    EXPECT_FALSE(f.input->IsDragging());

    // A shorter interval set by the scripts.
    f.input->SetClickIntervalTime(0.05f);
    f.Down();
    f.Frame(0.02, 3);
    f.Up();
    EXPECT_EQ(f.Events(), "down,up");
}

TEST(SLGInputControllerTest, ScriptsWireTheSurfaceToTheCameraDrag) {
    InputFixture f;
    f.control->Init(10.0f);
    ASSERT_TRUE(f.env->SetGlobal("control", f.control));
    f.Run(R"(
        surface.onPointDown = function() control:OnPointDown() end
        surface.onBeginDrag = function() control:SetIsDragging(true) end
        surface.onPointUp = function() control:OnPointUp() end
    )");
    const Vector3 bg0 = f.bgCamera->transform()->position();
    f.MoveTo(400, 300);
    f.Down();
    f.MoveTo(400, 360);
    f.Frame(0.02, 20);
    EXPECT_TRUE(f.control->IsDragging());
    const Vector3 bg1 = f.bgCamera->transform()->position();
    EXPECT_LT(bg1.z, bg0.z - 0.1f);  // dragged up the screen: the background camera goes down its up axis
    f.Up();
    EXPECT_FALSE(f.control->IsDragging());
    f.Frame(0.02, 5);
    EXPECT_EQ(f.bgCamera->transform()->position(), bg1);
}

struct WalkFixture : SlgFixture {
    SLGPlayer* player = nullptr;
    WalkFixture() {
        SceneObject* token = world.CreateObject("Token");
        player = token->AddComponent<SLGPlayer>();
        EXPECT_TRUE(env->SetGlobal("player", player));
        Run(R"(
            walk = {}
            player.onArrivePoint = function(p) walk[#walk + 1] = string.format("arrive %.0f %.0f %.0f", p.x, p.y, p.z) end
            player.onFinishWalk = function() walk[#walk + 1] = "finish" end
        )");
    }
    std::string Walk() { return Eval<std::string>("table.concat(walk, ',')"); }
    int WalkCount() { return Eval<int>("#walk"); }
    // Real seconds until the first event, stepping `dt` at a time.
    double SecondsUntilEvent(double dt) {
        double t = 0.0;
        while (WalkCount() == 0 && t < 10.0) {
            Frame(dt);
            t += dt;
        }
        return t;
    }
};

TEST(SLGPlayerTest, WalksLegByLegAndReportsArrivalsAndTheEnd) {
    WalkFixture f;
    f.Run("player:Init(2, 10)");
    f.Frame(0.02, 5);
    f.Run("player:SetState(1)");
    f.Frame(0.02, 5);
    EXPECT_EQ(f.player->GetPlayerPos(), Vector3::zero());  // no targets yet
    f.Run("player:SetTarget({ native.Vector3(1, 0, 0), native.Vector3(1, 0, 2) })");
    f.Frame(0.02, 10);  // 0.2 s at 2 units/s
    EXPECT_NEAR(f.player->GetPlayerPos().x, 0.4f, 0.05f);
    EXPECT_GT(f.player->transform()->forward().x, 0.5f);  // turning towards the leg
    const double arrive = f.SecondsUntilEvent(0.02);
    EXPECT_NEAR(0.2 + arrive, 0.5, 0.05);
    EXPECT_EQ(f.Walk(), "arrive 1 0 2");
    EXPECT_EQ(f.player->CurTargetIndex(), 1);
    f.Frame(0.02, 55);  // the 2-unit leg takes 1 s
    EXPECT_NEAR((f.player->GetPlayerPos() - Vector3(1, 0, 2)).magnitude(), 0.0f, 1e-4);
    const int before = f.WalkCount();
    f.Frame(0.02, 3);
    EXPECT_EQ(f.WalkCount(), before + 3);  // finish on every step until the state goes back
    EXPECT_EQ(f.Eval<std::string>("walk[#walk]"), "finish");
    f.Run("player:SetState(0)");
    const int stopped = f.WalkCount();
    f.Frame(0.02, 3);
    EXPECT_EQ(f.WalkCount(), stopped);

    // The token's animator plays the states the scripts name; without one nothing happens.
    f.Run("player:PlayAnimator('Run')");
    Animator* animator = f.player->sceneObject()->AddComponent<Animator>();
    animator->states = {AnimatorState{"Idle"}, AnimatorState{"Run"}};
    animator->defaultState = "Idle";
    f.player->Init(2, 10);
    f.Run("player:PlayAnimator('Run')");
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Run");

    // Bad state values and empty lists change nothing.
    f.Run("player:SetState(7)");
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "SLGPlayer.SetState"));
    EXPECT_EQ(f.player->CurStatus(), PlayerStatus::Normal);
    f.Run("player:SetTarget({ native.Vector3(5, 0, 5) })");
    f.Run("player:SetTarget({})");
    EXPECT_EQ(f.player->Targets().size(), 1u);
}

TEST(SLGPlayerTest, PaceFollowsRealTimeWhateverTheTimeScale) {
    for (const double scale : {1.0, 0.5, 2.0}) {
        WalkFixture f;
        f.world.time().SetTimeScale(scale);
        f.player->Init(1.0f, 10.0f);
        f.player->SetTarget(std::vector<Vector3>{{0.5f, 0, 0}, {0.5f, 0, 0.5f}});
        f.player->SetState(1);
        f.Frame(0.01, 30);  // 0.3 s of real time; physics steps come every 0.02 s of scaled time
        EXPECT_NEAR(f.player->GetPlayerPos().x, 0.3f, 0.02f / scale + 1e-3) << "time scale " << scale;
    }
}

TEST(SLGPlayerTest, CellPathsSkipTheCellUnderTheToken) {
    WalkFixture f;
    ASSERT_TRUE(f.enter->Load(testing::MapText(1, 4, 1, [](int, int) { return -1; }), {}));
    ASSERT_TRUE(f.env->SetGlobal("enter", f.enter));
    f.Run(
        "grid = enter:GetHexGrid(0, 0); cells = {} for x = 0, 2 do cells[#cells + 1] = grid:GetCell(x, 0) "
        "end");
    f.player->transform()->SetPosition(f.enter->GetHexPosition(0, 0));
    f.player->Init(20.0f, 10.0f);
    f.Run("player:SetPlayerCell(cells[1]); player:SetTarget(cells); player:SetState(1)");
    EXPECT_EQ(f.player->CurTargetIndex(), 1);
    EXPECT_EQ(f.player->GetCurHexCell(), f.map->GetCell(0, 0));
    f.Frame(0.02, 40);
    const std::string walked = f.Walk();
    const Vector3 last = f.enter->GetHexPosition(2, 0);
    EXPECT_EQ(walked.rfind(std::string("arrive ") + std::to_string(static_cast<int>(std::lround(last.x))), 0),
              0u)
        << walked;
    EXPECT_NE(walked.find("finish"), std::string::npos);
    EXPECT_EQ(walked.find("arrive", 1), std::string::npos)
        << walked;  // one arrival: at cell 1, heading for cell 2
    EXPECT_NEAR((f.player->GetPlayerPos() - last).magnitude(), 0.0f, 1e-4);

    // A one-cell path under the token is a walk that has already ended.
    f.Run("walk = {}; player:SetTarget({ cells[3] })");
    f.Frame();
    f.Frame();
    EXPECT_EQ(f.Eval<std::string>("walk[1]"), "finish");
}

}  // namespace
}  // namespace tessary
