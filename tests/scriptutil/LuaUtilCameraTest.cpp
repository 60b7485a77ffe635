// [scriptutil] The camera family of native.LuaUtil from Lua against the scene's follow camera:
// following a player, rotation, first person (which stops the player's waypoint mover and gives it
// a walker) and the culling mask and fog switches.
#include <gtest/gtest.h>

#include "ScriptUtilFixture.h"
#include "actors/CameraControl.h"
#include "actors/PlayerMoveAgent.h"
#include "platform/path/WaypointMover.h"
#include "platform/path/WaypointPath.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"

namespace tessary {
namespace {

using LuaUtilCameraTest = testing::ScriptUtilFixture;

// Uses one camera and one player to follow the state each call leaves on the native components,
// first while following and then in first person.
TEST_F(LuaUtilCameraTest, DrivesTheFollowCamera) {
    SceneObject* rig = world.CreateObject("Cameras");
    SceneObject* cam = world.CreateObject("Main Camera", rig->transform());
    Camera* camera = cam->AddComponent<Camera>();
    auto* control = cam->AddComponent<CameraControl>();
    SceneObject* player = world.CreateObject("Player");
    // The mover is added beforehand so that the switch to first person has something to disable.
    player->AddComponent<WaypointMover>();
    Global("player", player);
    Global("cameraComponent", camera);
    // Fog is global state. It starts off so that EnableFog(true) makes a visible change, and it is
    // switched off again at the end for later tests.
    RenderSettings::SetFog(false);
    Run(R"(
        local U = native.LuaUtil
        assert(U.GetWorldCamera() == cameraComponent)
        U.SetLookPlayer(player, 0)
        U.SetCameraControlInit(true)
        U.SetCameraCullingMask(cameraComponent, 1 << 3)
        U.EnableFog(true)
        local p = U.GetCameraPosition(true)
        assert(p.z == -10, tostring(p))
        U.ChangeCameraToFirstPerson(player, 2.5, native.Vector3(0, 1.6, 0))
    )");
    EXPECT_EQ(control->target.TryGet(), player->transform());
    EXPECT_TRUE(control->initialize);
    // Only bit 3 is set, a mask value of 8, so the camera draws layer 3 alone.
    EXPECT_EQ(camera->cullingMask(), 1 << 3);
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_FALSE(player->GetComponent<WaypointMover>()->enabled());
    // The test never adds this component, so finding it proves that ChangeCameraToFirstPerson did.
    // Its speed is the 2.5 passed in the call.
    auto* agent = player->GetComponent<PlayerMoveAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->moveSpeed, 2.5f);
    EXPECT_EQ(control->_firstViewOffset, Vector3(0, 1.6f, 0));
    // The angles are checked only for being numbers, not for particular values.
    Run(R"(
        native.LuaUtil.ResetLookPlayer()
        native.LuaUtil.ChangeCameraRotate(0, 0)
        local r = native.LuaUtil.GetCameraRotate()
        assert(type(r.x) == 'number' and type(r.y) == 'number')
    )");
    // ResetLookPlayer clears the target while the player itself still exists.
    EXPECT_EQ(control->target.TryGet(), nullptr);
    RenderSettings::SetFog(false);
}

}  // namespace
}  // namespace tessary
