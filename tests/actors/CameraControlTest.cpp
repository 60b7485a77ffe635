// [actors] The main camera rig: how it is built, third-person follow with drag-to-look, first
// person and back, the absolute pivot setters, and the script view.
#include <cmath>

#include "actors/CameraControl.h"
#include "platform/render/Camera.h"
#include "platform/script/LuaEnv.h"
#include "ActorFixture.h"

namespace tessary::actors_test {
namespace {

class CameraControlTest : public ActorFixture {
protected:
    CameraControlTest() {
        SceneObject* root = world_.CreateObject("Cameras");
        SceneObject* cam = world_.CreateObject("Main Camera", root->transform());
        cam->AddComponent<Camera>();
        control_ = cam->AddComponent<CameraControl>();
        player_ = world_.CreateObject("Player")->transform();
    }
    Transform* Copy() const { return control_->GetCopyTarget(); }
    Transform* PivotY() const { return control_->GetCameraOffsetY(); }
    Transform* PivotX() const { return control_->GetCameraOffsetX(); }

    CameraControl* control_ = nullptr;
    Transform* player_ = nullptr;
};

TEST_F(CameraControlTest, BuildsTheRigUnderTheCamerasParent) {
    EXPECT_EQ(CameraControl::Instance(), control_);
    Transform* root = control_->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->sceneObject()->name(), "Cameras");
    ASSERT_NE(Copy(), nullptr);
    EXPECT_EQ(Copy()->sceneObject()->name(), "Copy Target");
    EXPECT_EQ(Copy()->parent(), root);
    EXPECT_EQ(PivotY()->sceneObject()->name(), "Rotate Y");
    EXPECT_EQ(PivotY()->parent(), Copy());
    EXPECT_EQ(PivotX()->sceneObject()->name(), "Rotate X");
    EXPECT_EQ(PivotX()->parent(), PivotY());
    EXPECT_EQ(control_->transform()->parent(), PivotX());
    EXPECT_EQ(control_->transform()->localPosition(), Vector3(0, 0, -10));
    EXPECT_NEAR(Pitch(PivotX()), 21.32369f, 1e-3f);

    // Destroying the controller alone removes the rig but keeps the camera, back under its parent.
    Handle<SceneObject> rig = Copy()->sceneObject();
    DestroyImmediate(control_);
    Frames(1);
    EXPECT_TRUE(rig.IsNull());
    Camera* camera = world_.Find("Main Camera")->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->transform()->parent(), root);
    EXPECT_EQ(CameraControl::Instance(), nullptr);
}

TEST_F(CameraControlTest, ThirdPersonConvergesOnAMovingTarget) {
    player_->SetPosition({5, 0, 0});
    player_->SetEulerAngles({0, 90, 0});
    control_->SetLookAtObject(player_->sceneObject(), 0.0f);
    EXPECT_EQ(Copy()->position(), Vector3(5, 0, 0)) << "the follow point jumps to the target";
    Frames(10);
    EXPECT_EQ(Copy()->position(), Vector3(5, 0, 0)) << "nothing moves before SetInitialize";
    EXPECT_NEAR(Yaw(PivotY()), 0.0f, 1e-3f);

    control_->SetInitialize(true);
    // The target walks along +x at 2 units per second; the follow point trails it at a steady lag.
    for (int i = 0; i < 200; ++i) {
        player_->Translate({0.04f, 0, 0}, Space::World);
        Frames(1);
    }
    const float lag = player_->position().x - Copy()->position().x;
    EXPECT_GT(lag, 0.0f);
    EXPECT_LT(lag, 0.25f);
    EXPECT_NEAR(AngleDiff(Yaw(PivotY()), 90.0f), 0.0f, 0.01f) << "the yaw pivot comes round to the target's yaw";
    // Once it stops the follow point closes in.
    Frames(100);
    EXPECT_NEAR(Vector3::Distance(Copy()->position(), player_->position()), 0.0f, 1e-3f);
    // The camera sits OriginPosition behind the follow point along the pivots' turn.
    const Vector3 expected = player_->position() + Quaternion::Euler(21.32369f, 90, 0) * Vector3(0, 0, -10);
    EXPECT_NEAR(Vector3::Distance(control_->transform()->position(), expected), 0.0f, 1e-2f);
}

TEST_F(CameraControlTest, DragLooksAroundWithinItsLimits) {
    control_->SetLookAtObject(player_->sceneObject(), 0.0f);
    control_->SetInitialize(true);
    auto& input = world_.inputInjector();
    input.MouseMove({100, 100, 0});
    input.MouseButtonDown(0);
    Frames(1);  // the press arms the drag and records the pivots
    // 100 pixels right at gain 1 in one 0.02 s frame: 2 degrees of yaw.
    input.MouseMove({200, 100, 0});
    Frames(1);
    EXPECT_NEAR(Yaw(PivotY()), 2.0f, 1e-3f);
    EXPECT_NEAR(Pitch(PivotX()), 21.32369f, 1e-3f) << "no vertical motion, no pitch change";
    // Far to the right: the yaw offset stops at +60.
    input.MouseMove({100000, 100, 0});
    Frames(1);
    EXPECT_NEAR(Yaw(PivotY()), 60.0f, 1e-3f);
    // Far up: the pitch offset stops at 30 (looking up from the resting pitch).
    input.MouseMove({100000, 100000, 0});
    Frames(1);
    EXPECT_NEAR(AngleDiff(Pitch(PivotX()), 21.32369f - 30.0f), 0.0f, 1e-3f);
    // Far down: the offset cannot go below 0, so the pitch never drops under the resting pitch.
    input.MouseMove({100000, -100000, 0});
    Frames(1);
    EXPECT_NEAR(Pitch(PivotX()), 21.32369f, 1e-3f);
    // Far left: -60.
    input.MouseMove({-100000, -100000, 0});
    Frames(1);
    EXPECT_NEAR(AngleDiff(Yaw(PivotY()), -60.0f), 0.0f, 1e-3f);
    // Released: the pivots return to rest.
    input.MouseButtonUp(0);
    Frames(200);
    EXPECT_NEAR(AngleDiff(Yaw(PivotY()), 0.0f), 0.0f, 0.01f);
    EXPECT_NEAR(Pitch(PivotX()), 21.32369f, 0.01f);
}

TEST_F(CameraControlTest, FirstPersonAndBack) {
    player_->SetPosition({1, 0, 2});
    player_->SetEulerAngles({10, 45, 0});
    control_->SetLookAtObject(player_->sceneObject(), 0.0f);
    control_->SetInitialize(true);
    control_->ChangeCameraToFirstPerson({0, 1.6f, 0});
    EXPECT_TRUE(control_->isHandlerInput);
    EXPECT_EQ(Copy()->position(), Vector3(1, 1.6f, 2));
    EXPECT_NEAR(Yaw(PivotY()), 45.0f, 1e-3f);
    EXPECT_NEAR(Pitch(PivotX()), 10.0f, 1e-3f);
    // It rides exactly with the target and its yaw; the pitch stays for the player to change.
    player_->SetPosition({3, 0, 2});
    player_->SetEulerAngles({0, 80, 0});
    control_->ChangeCameraXRotate(-5);
    Frames(1);
    EXPECT_EQ(Copy()->position(), Vector3(3, 1.6f, 2));
    EXPECT_NEAR(Yaw(PivotY()), 80.0f, 1e-3f);
    EXPECT_NEAR(AngleDiff(Pitch(PivotX()), -5.0f), 0.0f, 1e-3f);

    control_->ThirdPersonData();
    EXPECT_FALSE(control_->isHandlerInput);
    EXPECT_NEAR(Pitch(PivotX()), 21.32369f, 1e-3f);
    EXPECT_EQ(control_->transform()->localPosition(), Vector3(0, 0, -10));
    Frames(200);
    EXPECT_NEAR(Vector3::Distance(Copy()->position(), Vector3(3, 0, 2)), 0.0f, 1e-3f) << "third-person follow again";
    EXPECT_NEAR(AngleDiff(Yaw(PivotY()), 80.0f), 0.0f, 0.01f);
}

TEST_F(CameraControlTest, PivotSettersAreAbsolute) {
    control_->ChangeCameraXRotate(37);
    control_->ChangeCameraXRotate(0.1f);
    EXPECT_NEAR(Pitch(PivotX()), 0.1f, 1e-4f);
    control_->ChangeCameraRotate({30, 12});
    EXPECT_NEAR(control_->GetCameraRotate().x, 30.0f, 1e-3f);
    EXPECT_NEAR(control_->GetCameraRotate().y, 12.0f, 1e-3f);
    // RecordData hands back the world yaw for a later SetLookAtObject.
    control_->Root()->SetEulerAngles({0, 15, 0});
    EXPECT_NEAR(control_->RecordData(), 45.0f, 1e-3f);
}

TEST_F(CameraControlTest, ScriptsReachTheInstance) {
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("player", player_->sceneObject()));
    const LuaResult r = env.DoString(R"(
        local c = native.CameraControl.Instance
        c:SetLookAtObject(player, 20)
        c:SetInitialize(true)
        c:ChangeCameraXRotate(0.1)
        local rot = c:GetCameraRotate()
        return string.format("%.1f %.1f %s %s", rot.x, rot.y, c:GetCameraOffsetX().gameObject.name,
            tostring(c.initialize))
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values.at(0).AsString(), "20.0 0.1 Rotate X true");
}

}  // namespace
}  // namespace tessary::actors_test
