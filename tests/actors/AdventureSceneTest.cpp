// [actors] The sample game's walkable scene: its template bakes a navigation mesh from the floor and
// wall colliders, a click on the floor sends the player round the wall, and the camera follows.
#include <fstream>
#include <sstream>
#include <string>

#include "actors/CameraControl.h"
#include "actors/PlayerMoveAgent.h"
#include "platform/script/LuaEnv.h"
#include "platform/serial/SceneTemplate.h"
#include "ActorFixture.h"

namespace tessary::actors_test {
namespace {

using AdventureSceneTest = ActorFixture;

TEST_F(AdventureSceneTest, AClickSendsThePlayerRoundTheWallWithTheCameraFollowing) {
    const std::string file = std::string(TESSARY_SOURCE_DIR) + "/sample/content/Assets/Build/Adventure/Adventure.prefab";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto scene = SceneTemplate::Parse(text.str(), "Adventure.prefab", error);
    ASSERT_TRUE(scene) << error;
    SceneObject* root = scene->Instantiate(world_, nullptr);
    ASSERT_NE(root, nullptr);
    Transform* player = root->transform()->Find("Player");
    ASSERT_NE(player, nullptr);
    auto* agent = player->sceneObject()->GetComponent<PlayerMoveAgent>();
    ASSERT_NE(agent, nullptr);
    CameraControl* control = CameraControl::Instance();
    ASSERT_NE(control, nullptr);

    // As the sample script does it: follow the player, click on the screen point under the marker.
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("scene", root));
    const LuaResult r = env.DoString(R"(
        local player = scene.transform:Find("Player").gameObject
        local control = native.CameraControl.Instance
        local camera = control.gameObject:GetComponent("Camera")
        control:SetLookAtObject(player, 0)
        control:SetInitialize(true)
        local marker = scene.transform:Find("Marker").position
        local hit = native.Physics.Raycast(camera:ScreenPointToRay(camera:WorldToScreenPoint(marker)))
        assert(hit.collider ~= nil, "the click misses the floor")
        return player:GetComponent("PlayerMoveAgent"):SetDestination(hit.point, camera, nil)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.values.at(0).AsBool());
    EXPECT_GT(agent->PathLength(), 7.0f) << "round the wall, not straight through (6.1)";
    for (int i = 0; i < 1000 && agent->MoveStatus(); ++i) Frames(1);
    EXPECT_FALSE(agent->MoveStatus());
    EXPECT_NEAR(Vector3::Distance(player->position(), {3, 0, 1}), 0.0f, 0.1f);
    // The camera's follow point has caught up with the player.
    Frames(60);
    EXPECT_NEAR(Vector3::Distance(control->GetCopyTarget()->position(), player->position()), 0.0f, 0.01f);
}

}  // namespace
}  // namespace tessary::actors_test
