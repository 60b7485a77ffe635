// [worldmap/slg] The world-map camera pair: sizes, drag pan over physics steps (the press point ends
// up under the pointer again, both cameras moving together), the background camera held at its
// bounds, and the glides back to a world point with their endings and the cameraSyncToPlayer call.
#include <gtest/gtest.h>

#include <cmath>

#include "SlgFixture.h"
#include "platform/input/Input.h"

namespace tessary {
namespace {

using testing::SlgFixture;

Vector3 BgPosition(const SlgFixture& f) { return f.bgCamera->transform()->position(); }

TEST(SLGCameraControllerTest, InitPlacesAndSizesBothCameras) {
    SlgFixture f;
    f.control->Init(1.0f);
    EXPECT_EQ(f.control->GetMainCamera(), f.mainCamera);
    EXPECT_EQ(f.control->GetBgCamera(), f.bgCamera);
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::FreeMove);
    EXPECT_FLOAT_EQ(f.mainCamera->orthographicSize(), 5.0f);
    EXPECT_FLOAT_EQ(f.bgCamera->orthographicSize(), 5.0f / 3.0f);
    f.control->SetCameraSize(500.0f);
    EXPECT_FLOAT_EQ(f.mainCamera->orthographicSize(), 200.0f);
    EXPECT_FLOAT_EQ(f.bgCamera->orthographicSize(), 200.0f / 3.0f);
    EXPECT_EQ(f.mainCamera->transform()->localPosition(), f.control->originPosition);
    EXPECT_EQ(BgPosition(f), f.control->bgOriginPosition);
    EXPECT_FLOAT_EQ(SLGCameraController::Range(7.0f, 5.0f, 1.0f), 5.0f);
    EXPECT_FLOAT_EQ(SLGCameraController::Range(-7.0f, 5.0f, 1.0f), 1.0f);

    // Without the sibling background camera Init refuses and the controller stays idle.
    SceneObject* lone = f.world.CreateObject("Lone");
    lone->AddComponent<Camera>();
    SLGCameraController* idle = lone->AddComponent<SLGCameraController>();
    idle->Init(10.0f);
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "SLGBgCamera"));
    EXPECT_EQ(idle->MoveStatus(), CameraMoveStatus::PreFreeMove);
    idle->SyncCameraToPlayer({0, 0, 0}, 1.0f);
    f.Frame(0.02, 3);
    EXPECT_EQ(idle->MoveStatus(), CameraMoveStatus::PreFreeMove);
}

TEST(SLGCameraControllerTest, DragPansBothCamerasUntilThePressPointIsUnderThePointer) {
    SlgFixture f;
    f.control->Init(10.0f);
    const Vector3 bg0 = BgPosition(f);
    const Vector3 main0 = f.mainCamera->transform()->position();
    const Vector3 mainRight = f.mainCamera->transform()->right();

    f.MoveTo(400, 300);
    f.Down();
    f.control->OnPointDown();
    const Vector3 pressed = f.BgPointUnder({400, 300});
    f.control->SetIsDragging(true);
    f.MoveTo(480, 300);  // 80 px to the right: 80 / 300 of the background half-height (10 / 3)
    const float firstStep = BgPosition(f).x - bg0.x;
    EXPECT_LT(firstStep, -0.1f);  // the background camera moves against the drag
    // The pan speed follows the squared distance left, so the last part comes slowly.
    f.Frame(0.02, 300);
    const Vector3 bg1 = BgPosition(f);
    EXPECT_NEAR(bg1.x - bg0.x, -80.0f / 300.0f * 10.0f / 3.0f, 1e-2);
    EXPECT_NEAR(bg1.z, bg0.z, 1e-4);
    EXPECT_NEAR((f.BgPointUnder({480, 300}) - pressed).magnitude(), 0.0f, 1e-2);
    // The main camera went the same way along its own right axis, by the inverse of _moveAngel.
    const Vector3 mainMove = f.mainCamera->transform()->position() - main0;
    const Vector3 expected = mainRight * ((bg1.x - bg0.x) / f.control->_moveAngel);
    EXPECT_NEAR((mainMove - expected).magnitude(), 0.0f, 2e-2);

    // Released: no pan any more, whatever the pointer does.
    f.control->OnPointUp();
    f.Up();
    f.MoveTo(700, 500);
    f.Frame(0.02, 10);
    EXPECT_EQ(BgPosition(f), bg1);
    EXPECT_FALSE(f.control->IsDragging());
}

TEST(SLGCameraControllerTest, BackgroundCameraStepsOncePastABoundAndIsHeldThere) {
    SlgFixture f;
    f.control->Init(10.0f);
    const float step = 100.0f * 0.2f * f.control->_moveAngel;
    float x = BgPosition(f).x;
    while (x >= f.control->_bgCameraMinX) {
        f.control->MoveOffset(-100.0f, 0.0f, 0.02f);
        EXPECT_NEAR(BgPosition(f).x, x - step, 1e-3);
        x = BgPosition(f).x;
    }
    const Vector3 past = BgPosition(f);
    f.control->MoveOffset(-100.0f, 0.0f, 0.02f);
    EXPECT_EQ(BgPosition(f), past);
    // Moving back inside is allowed (here from a script, at the frame's step time).
    ASSERT_TRUE(f.env->SetGlobal("control", f.control));
    f.Run("control:MoveOffset(100, 0)");
    EXPECT_NEAR(BgPosition(f).x, past.x + step, 1e-3);
}

TEST(SLGCameraControllerTest, GlidesEndAtTheTargetAndOnlyTheQuickOneCallsBack) {
    SlgFixture f;
    f.control->Init(10.0f);
    f.Run("syncs = 0");
    ASSERT_TRUE(f.env->SetGlobal("control", f.control));
    f.Run("control.cameraSyncToPlayer = function() syncs = syncs + 1 end");

    // The world point under screen (600, 300): its background point is 200 px right of the centre.
    Vector3 world;
    ASSERT_TRUE(Camera::ScreenPointToPlane(f.mainCamera, {600, 300}, {0, 0, 0}, {0, 1, 0}, world));
    const Vector3 target = f.BgPointUnder({600, 300});
    f.control->SyncCameraToPlayer(world, 5.0f);
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::QuickToPlayer);
    EXPECT_NEAR((f.control->CenterTargetPos() - target).magnitude(), 0.0f, 1e-3);
    for (int i = 0; i < 40 && f.control->MoveStatus() == CameraMoveStatus::QuickToPlayer; ++i) f.Frame();
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::FreeMove);
    EXPECT_EQ(f.Eval<int>("syncs"), 1);
    // It stopped within one pan step (5 * 0.2 * _moveAngel) of the target.
    EXPECT_LE((f.BgPointUnder({400, 300}) - target).magnitude(), 5.0f * 0.2f * f.control->_moveAngel + 1e-3);
    const Vector3 settled = BgPosition(f);
    f.Frame(0.02, 5);
    EXPECT_EQ(BgPosition(f), settled);
    EXPECT_EQ(f.Eval<int>("syncs"), 1);

    // A quick glide to the point already under the centre ends on its first step; with the pointer
    // held the camera waits in PreFreeMove for the release.
    ASSERT_TRUE(Camera::ScreenPointToPlane(f.mainCamera, {400, 300}, {0, 0, 0}, {0, 1, 0}, world));
    f.MoveTo(100, 100);
    f.Down();
    f.control->SyncCameraToPlayer(world, 5.0f);
    f.Frame();
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::PreFreeMove);
    EXPECT_EQ(f.Eval<int>("syncs"), 2);
    EXPECT_EQ(BgPosition(f), settled);
    f.control->SetIsDragging(true);
    f.MoveTo(300, 100);  // no pan before the release
    EXPECT_EQ(BgPosition(f), settled);
    f.control->OnPointUp();
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::FreeMove);
    f.control->SetIsDragging(false);
    f.Up();

    // The damped glide (SyncPlayer) moves and ends the same way without calling back.
    ASSERT_TRUE(Camera::ScreenPointToPlane(f.mainCamera, {400, 100}, {0, 0, 0}, {0, 1, 0}, world));
    f.control->_isSyncPlayerDamp = true;
    f.control->SetPlayerRunning(true, world, 2.0f);
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::SyncPlayer);
    for (int i = 0; i < 200 && f.control->MoveStatus() == CameraMoveStatus::SyncPlayer; ++i) f.Frame();
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::FreeMove);
    EXPECT_LT(BgPosition(f).z, settled.z - 0.5f);  // the background moved down the screen's up axis
    EXPECT_EQ(f.Eval<int>("syncs"), 2);

    // A glide request over no background is ignored.
    f.control->SyncCameraToPlayer({0, 5000, 0}, 5.0f);
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::FreeMove);
}

TEST(SLGCameraControllerTest, GlideWhoseDistanceGrowsEndsAtOnce) {
    SlgFixture f;
    f.control->Init(10.0f);
    Vector3 world;
    ASSERT_TRUE(Camera::ScreenPointToPlane(f.mainCamera, {600, 300}, {0, 0, 0}, {0, 1, 0}, world));
    f.control->SyncCameraToPlayer(world, 5.0f);
    f.Frame();  // one step towards it
    const Vector3 afterOne = BgPosition(f);
    // Carry the background away from the target: the next step sees a longer distance and stops.
    f.bgCamera->transform()->SetPosition(afterOne - Vector3(3.0f, 0.0f, 0.0f));
    f.Frame();
    EXPECT_EQ(f.control->MoveStatus(), CameraMoveStatus::FreeMove);
    EXPECT_EQ(BgPosition(f), afterOne - Vector3(3.0f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace tessary
