// [actors] The older walker: walking a baked path with its reports, the timed turn and wait before a
// targeted walk, ending a walk by a tap, standing on a corner, and the keyboard driver.
#include <string>

#include "actors/CameraControl.h"
#include "actors/MoveAgent.h"
#include "actors/MoverBase.h"
#include "platform/anim/Animator.h"
#include "platform/input/KeyCode.h"
#include "platform/render/Camera.h"
#include "platform/script/LuaEnv.h"
#include "NavFixture.h"

namespace tessary::actors_test {
namespace {

class MoveAgentTest : public AgentOnFloorFixture<MoveAgent> {
protected:
    void SetUp() override { SetUpAgent(); }
};

TEST_F(MoveAgentTest, WalksThePathAndReportsStartAndEnd) {
    agent_->speed = 2.0f;
    agent_->SetDestination({3, 0, 0}, nullptr);
    ASSERT_EQ(agent_->paths.size(), 2u);
    EXPECT_EQ(Reports(), "") << "the walk starts in the next frame";
    Frames(1);
    EXPECT_EQ(Reports(), "move true 3.00");
    EXPECT_TRUE(agent_->MoveStatus());
    Frames(100);
    EXPECT_NEAR(player_->transform()->position().x, 3.0f, 0.05f);
    EXPECT_EQ(Reports(), "move false 3.00");
    EXPECT_TRUE(agent_->paths.empty()) << "the after-walk task empties the path at once";
    EXPECT_FALSE(agent_->IsRotating());
}

TEST_F(MoveAgentTest, ATargetedWalkTurnsWaitsThenWalks) {
    SceneObject* cam = world_.CreateObject("Main Camera");
    Camera* camera = cam->AddComponent<Camera>();
    auto* control = cam->AddComponent<CameraControl>();
    SceneObject* npc = world_.CreateObject("Npc");
    npc->transform()->SetPosition({5, 0, 0});
    agent_->RotateStartWaitTime = 1.0f;
    agent_->SetTargetDestination({4, 0, 0}, camera, npc->transform());
    EXPECT_FALSE(agent_->_isMove);
    EXPECT_TRUE(agent_->IsRotating());
    // Pitch from 21.3 to 0.1 and then yaw 90 to face the npc, at 80 degrees per second: about
    // 0.27 s + 1.13 s; then the 1 s wait. Nothing walks meanwhile.
    Frames(60);
    EXPECT_NEAR(Pitch(control->GetCameraOffsetX()), 0.1f, 1e-3f);
    EXPECT_EQ(player_->transform()->position(), Vector3(0, 0, 0));
    Frames(20);
    EXPECT_NEAR(Yaw(player_->transform()), 90.0f, 1e-3f);
    EXPECT_EQ(player_->transform()->position(), Vector3(0, 0, 0));
    EXPECT_EQ(Reports(), "");
    Frames(40);  // still inside the wait (ends about 2.4 s after the start)
    EXPECT_EQ(player_->transform()->position(), Vector3(0, 0, 0));
    Frames(15);
    EXPECT_GT(player_->transform()->position().x, 0.0f) << "walking after the wait";
    EXPECT_EQ(Reports(), "move true 4.00");
    EXPECT_TRUE(agent_->_isMove);
}

TEST_F(MoveAgentTest, ATapOutsideTheUiEndsTheWalkInTheSameFrame) {
    agent_->SetDestination({3, 0, 0}, nullptr);
    Frames(10);
    EXPECT_EQ(Reports(), "move true 3.00");
    world_.inputInjector().MouseButtonDown(0);
    Frames(1);
    EXPECT_EQ(Reports(), "move false 3.00");
    EXPECT_TRUE(agent_->paths.empty());
    const Vector3 at = player_->transform()->position();
    world_.inputInjector().MouseButtonUp(0);
    Frames(10);
    EXPECT_EQ(player_->transform()->position(), at);
}

TEST_F(MoveAgentTest, UnreachableDestinationsAndCornersUnderfoot) {
    agent_->SetDestination({2, 0, 0}, nullptr);
    Frames(5);
    EXPECT_EQ(Reports(), "move true 2.00");
    // Off the mesh: an empty path, and the end of movement is reported on the next frame.
    agent_->SetDestination({50, 0, 50}, nullptr);
    EXPECT_TRUE(agent_->paths.empty());
    Frames(1);
    EXPECT_EQ(Reports(), "move false 2.00");

    // Standing exactly on the next corner: logged and skipped.
    const Vector3 at = player_->transform()->position();
    agent_->paths = {at, at, at + Vector3(1, 0, 0)};
    agent_->moveindex = 0;
    Frames(1);
    EXPECT_TRUE(log_->Contains("dest return"));
    EXPECT_EQ(agent_->moveindex, 1);
}

TEST_F(MoveAgentTest, SpeedAndStopReportChanges) {
    agent_->SetMoveSpeed(2);
    agent_->SetMoveSpeed(3);
    agent_->SetMoveSpeed(0);
    agent_->SetDestination({2, 0, 0}, nullptr);
    agent_->SetMoveSpeed(1);
    agent_->StopMove();
    agent_->StopMove();
    EXPECT_EQ(Reports(), "move true 0.00, move false 0.00, move true 2.00, move false 2.00");
    EXPECT_TRUE(agent_->paths.empty());
}

TEST_F(MoveAgentTest, TheKeyboardDriverStepsTheAgent) {
    auto* driver = player_->AddComponent<MoverBase>();
    EXPECT_EQ(driver->agent.TryGet(), agent_);
    world_.inputInjector().KeyDown(KeyCode::W);
    Frames(1);
    ASSERT_FALSE(agent_->paths.empty());
    EXPECT_NEAR(agent_->paths.back().z, 0.5f, 0.05f);
    Frames(30);
    EXPECT_GT(player_->transform()->position().z, 0.3f);
    world_.inputInjector().KeyUp(KeyCode::W);
    world_.inputInjector().KeyDown(KeyCode::D);
    Frames(1);
    EXPECT_NEAR(agent_->paths.back().x, player_->transform()->position().x + 0.5f, 0.1f);

}

TEST_F(MoveAgentTest, TheDriverSwitchesTheAnimatorTriggers) {
    auto* animator = player_->AddComponent<Animator>();
    animator->parameters = {{"idle", AnimatorParameterType::Trigger}, {"run", AnimatorParameterType::Trigger}};
    animator->states = {{"Idle"}, {"Run"}};
    animator->transitions = {{"", "Run", {{"run", AnimatorConditionMode::If}}},
                             {"", "Idle", {{"idle", AnimatorConditionMode::If}}}};
    animator->defaultState = "Idle";
    auto* driver = player_->AddComponent<MoverBase>();
    EXPECT_EQ(driver->animator.TryGet(), animator);
    driver->Play(MoveState::run);
    Frames(2);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Run");
    // Switching within one frame drops the previous trigger: only the last state plays.
    driver->Play(MoveState::idle);
    driver->Play(MoveState::run);
    driver->Play(MoveState::idle);
    Frames(3);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");
    EXPECT_EQ(driver->preanimation, MoveState::idle);
    // A repeat changes nothing.
    driver->Play(MoveState::idle);
    Frames(2);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");
}

}  // namespace
}  // namespace tessary::actors_test
