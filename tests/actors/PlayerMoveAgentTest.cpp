// [actors] The scripts' character walker on a baked navigation mesh: the walk with its timed turns
// and reports, freezing by speed, stopping, unreachable and trivial destinations, slopes.
#include <cmath>
#include <string>

#include "actors/CameraControl.h"
#include "actors/PlayerMoveAgent.h"
#include "platform/render/Camera.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/script/LuaEnv.h"
#include "NavFixture.h"

namespace tessary::actors_test {
namespace {

class PlayerMoveAgentTest : public AgentOnFloorFixture<PlayerMoveAgent> {
protected:
    void SetUp() override {
        SetUpAgent(R"(
            agent.ChangeHandStatusAction = function(walking, length)
                log[#log + 1] = string.format("hand %s %.2f", tostring(walking), length)
            end
        )");
    }
    Camera* MakeRig() {
        SceneObject* cam = world_.CreateObject("Main Camera");
        Camera* camera = cam->AddComponent<Camera>();
        cam->AddComponent<CameraControl>();
        return camera;
    }
    // Frames until the walk ends (at most `limit`); the number run.
    int WalkToEnd(int limit = 2000) {
        int n = 0;
        while (agent_->MoveStatus() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(PlayerMoveAgentTest, TurnsWalksAndFacesTheTargetWithItsReports) {
    Camera* camera = MakeRig();
    Transform* pitch = camera->sceneObject()->GetComponent<CameraControl>()->GetCameraOffsetX();
    SceneObject* npc = world_.CreateObject("Npc");
    npc->transform()->SetPosition({4, 0, -3});
    // Facing +z, walking to +x: a 90 degree turn plus levelling the 21.3 degree pitch.
    ASSERT_TRUE(agent_->SetDestination({4, 0, 0}, camera, npc->transform()));
    EXPECT_TRUE(agent_->MoveStatus());
    EXPECT_NEAR(agent_->PathLength(), 4.0f, 0.05f);
    EXPECT_EQ(Reports(), "move true 4.00");
    EXPECT_TRUE(agent_->rotateFlag);
    EXPECT_NEAR(agent_->rotateDuration, (90.0f + 21.32369f) / 80.0f, 1e-3f);

    // Half-way through the turn nothing has moved; both rotations are part-way.
    Frames(35);
    EXPECT_EQ(player_->transform()->position(), Vector3(0, 0, 0));
    EXPECT_NEAR(Yaw(player_->transform()), 45.0f, 2.0f);
    EXPECT_NEAR(Pitch(pitch), 21.32369f / 2, 1.0f);
    EXPECT_EQ(Reports(), "");
    // The turn ends level and facing the first leg, then the hand status reports the walk.
    int frames = 0;
    while (agent_->rotateFlag && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(Yaw(player_->transform()), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(pitch->localRotation(), Quaternion::identity()), 0.0f, 1e-3f);
    EXPECT_EQ(Reports(), "hand true 4.00");

    // Walking at 1 unit per second: about 4 s to the end, then the facing turn towards the npc
    // (straight behind the end point along -z: yaw 180).
    const int walked = WalkToEnd();
    const Vector3 end = player_->transform()->position();
    EXPECT_NEAR(Vector3::Distance(end, {4, 0, 0}), 0.0f, 0.1f);
    EXPECT_GT(walked, 3.9 / 0.02);
    const float towardsNpc = std::atan2(4.0f - end.x, -3.0f - end.z) * 180.0f / 3.14159265f;
    EXPECT_NEAR(AngleDiff(Yaw(player_->transform()), towardsNpc), 0.0f, 1e-2f) << "faces the npc at (4, 0, -3)";
    EXPECT_EQ(Reports(), "hand false 4.00, move false 4.00");
    EXPECT_TRUE(agent_->moveFlag);
    EXPECT_TRUE(agent_->rotateFlag);
}

TEST_F(PlayerMoveAgentTest, ASmallTurnStartsWalkingAtOnceWithoutAHandReport) {
    Camera* camera = MakeRig();
    camera->sceneObject()->GetComponent<CameraControl>()->ChangeCameraXRotate(1.0f);
    SceneObject* npc = world_.CreateObject("Npc");
    npc->transform()->SetPosition({0, 0, 5});
    ASSERT_TRUE(agent_->SetDestination({0.2f, 0, 4}, camera, npc->transform()));
    EXPECT_FALSE(agent_->rotateFlag) << "1 degree of pitch and about 3 of yaw";
    Frames(1);
    EXPECT_GT(player_->transform()->position().z, 0.0f);
    WalkToEnd();
    // No turn, no hand report at the start; the arrival still reports.
    EXPECT_EQ(Reports(), "move true 4.00, hand false 4.00, move false 4.00");
}

TEST_F(PlayerMoveAgentTest, WithoutATargetTheWalkStartsAndReportsAtOnce) {
    ASSERT_TRUE(agent_->SetDestination({-3, 0, 0}, nullptr, nullptr));
    EXPECT_EQ(Reports(), "move true 3.00, hand true 3.00");
    WalkToEnd();
    EXPECT_NEAR(player_->transform()->position().x, -3.0f, 0.1f);
    EXPECT_EQ(Reports(), "hand false 3.00, move false 3.00");
}

TEST_F(PlayerMoveAgentTest, AFastWalkLandsOnItsCornersInsteadOfSwingingRound) {
    // 1 unit per frame against a corner 3.37 away: the fourth step is cut to the corner.
    agent_->moveSpeed = 50;
    ASSERT_TRUE(agent_->SetDestination({3.37f, 0, 0}, nullptr, nullptr));
    EXPECT_LT(WalkToEnd(50), 50);
    EXPECT_FALSE(agent_->MoveStatus());
    EXPECT_NEAR(player_->transform()->position().x, 3.37f, 0.05f);
}

TEST_F(PlayerMoveAgentTest, SpeedZeroFreezesAndSpeedResumesSilently) {
    ASSERT_TRUE(agent_->SetDestination({3, 0, 0}, nullptr, nullptr));
    Reports();
    Frames(25);
    const Vector3 at = player_->transform()->position();
    EXPECT_NEAR(at.x, 0.5f, 0.03f);
    agent_->SetMoveSpeed(0);
    EXPECT_FALSE(agent_->MoveStatus());
    Frames(25);
    EXPECT_EQ(player_->transform()->position(), at);
    agent_->SetMoveSpeed(2);
    EXPECT_TRUE(agent_->MoveStatus());
    Frames(25);
    EXPECT_NEAR(player_->transform()->position().x, 1.5f, 0.03f) << "twice as fast";
    EXPECT_EQ(Reports(), "");
    // A frozen walk that is stopped still reports its end; an idle agent given a speed stays idle.
    agent_->SetMoveSpeed(0);
    agent_->StopMove();
    EXPECT_EQ(Reports(), "move false 3.00");
    agent_->SetMoveSpeed(1);
    EXPECT_FALSE(agent_->MoveStatus());
    Frames(5);
    EXPECT_EQ(Reports(), "");
}

TEST_F(PlayerMoveAgentTest, StopMoveEndsTheWalkOnce) {
    ASSERT_TRUE(agent_->SetDestination({3, 0, 0}, nullptr, nullptr));
    Frames(10);
    agent_->StopMove();
    agent_->StopMove();
    Frames(10);
    EXPECT_EQ(Reports(), "move true 3.00, hand true 3.00, move false 3.00");
    EXPECT_FALSE(agent_->MoveStatus());
}

TEST_F(PlayerMoveAgentTest, UnreachableAndTrivialDestinations) {
    // Off the mesh: refused, nothing reported, nothing moves.
    EXPECT_FALSE(agent_->SetDestination({40, 0, 40}, nullptr, nullptr));
    EXPECT_FALSE(agent_->MoveStatus());
    Frames(5);
    EXPECT_EQ(Reports(), "");
    EXPECT_EQ(player_->transform()->position(), Vector3(0, 0, 0));

    // Already there (a one-corner path, even with a target and a rig): straight to the arrival.
    Camera* camera = MakeRig();
    SceneObject* npc = world_.CreateObject("Npc");
    npc->transform()->SetPosition({0, 0, 3});
    ASSERT_TRUE(agent_->SetDestination({0, 0, 0}, camera, npc->transform()));
    WalkToEnd(10);
    EXPECT_FALSE(agent_->MoveStatus());
    EXPECT_EQ(Reports(), "move true 0.00, hand true 0.00, hand false 0.00, move false 0.00");

    // Within 0.1 of the end: that frame skips the corner without moving.
    ASSERT_TRUE(agent_->SetDestination({0.05f, 0, 0}, nullptr, nullptr));
    ASSERT_EQ(agent_->movePath.size(), 2u);
    Frames(1);
    EXPECT_EQ(agent_->moveIndex, 2);
    EXPECT_EQ(player_->transform()->position(), Vector3(0, 0, 0));
}

TEST_F(PlayerMoveAgentTest, ScriptsDriveTheAgent) {
    const LuaResult r = env_.DoString(R"(
        agent.moveSpeed = 2
        local ok = agent:SetDestination(native.Vector3(2, 0, 0), nil, nil)
        return tostring(ok) .. " " .. tostring(agent.MoveStatus) .. " " .. #agent.movePath
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values.at(0).AsString(), "true true 2");
    WalkToEnd();
    EXPECT_NEAR(player_->transform()->position().x, 2.0f, 0.1f);
}

class PlayerMoveAgentSlopeTest : public NavFixture {};

TEST_F(PlayerMoveAgentSlopeTest, TheWalkFollowsTheSurfaceHeight) {
    // A ramp rising 1 unit over 6 along x, baked as the "ground" area (layer 8 named "ground" selects
    // area 3).
    struct LayerNames {
        ~LayerNames() { LayerRegistry::Reset(); }
    } restore;
    ASSERT_TRUE(LayerRegistry::SetLayerName(8, "ground"));
    AddMesh("Ramp", Ramp(-1, -3, 5, 3, 0, 1), 3);
    AddMesh("Other", Floor(-1, 3.5f, 5, 6), 4);
    Bake();
    SceneObject* player = world_.CreateObject("Player");
    player->transform()->SetPosition({0, 1.0f / 6.0f, 0});
    auto* agent = player->AddComponent<PlayerMoveAgent>();
    EXPECT_EQ(PlayerMoveAgent::LayerGround, 8);
    // Only the ground area is walkable for the agent: the other floor is off its mesh.
    EXPECT_FALSE(agent->SetDestination({2, 0, 5}, nullptr, nullptr));
    ASSERT_TRUE(agent->SetDestination({4, 5.0f / 6.0f, 0}, nullptr, nullptr));
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        const Vector3 p = player->transform()->position();
        // The surface under x is at (x + 1) / 6; the vertical step follows it within a frame's climb.
        EXPECT_NEAR(p.y, (p.x + 1.0f) / 6.0f, 0.05f) << i;
    }
    EXPECT_GT(player->transform()->position().x, 1.5f);
}

}  // namespace
}  // namespace tessary::actors_test
