// [actors] The small camera components: screen-shape adaptation of the field of view and viewport,
// camera priority, effect scaling, rail following and colour grading.
#include <cmath>

#include "actors/CameraAdapter.h"
#include "actors/CameraDetector.h"
#include "actors/CameraEx.h"
#include "actors/CameraFX.h"
#include "actors/EffectAdaptCamera.h"
#include "actors/TargetFollow.h"
#include "platform/app/Application.h"
#include "platform/path/WaypointPath.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/script/LuaEnv.h"
#include "ActorFixture.h"

namespace tessary::actors_test {
namespace {

// Exercises small camera components on real Camera objects and checks the resulting camera,
// transform or blit state. Each test builds its own objects in the fixture's world, and the
// components start working when they are added or in the next frame. The fixture installs its own
// Application as the current one, which lets a test choose the screen size. The destructor clears
// that pointer before app_ is destroyed, so nothing can reach a dead Application while the base
// fixture is torn down.
class SmallCamerasTest : public ActorFixture {
protected:
    SmallCamerasTest() { Application::SetCurrent(&app_); }
    ~SmallCamerasTest() override { Application::SetCurrent(nullptr); }

    Application app_;
};

TEST_F(SmallCamerasTest, ScreenShapeAdaptsTheViewportAndFieldOfView) {
    struct Case {
        int width, height;
        bool wide;
        float viewportWidth;
    };
    // Upright 4:3 (1.333): a centred band 0.747 wide; upright 19.5:9 (2.167): the whole screen.
    for (const Case& c : {Case{1536, 2048, true, 0.56f * 2048 / 1536}, Case{1080, 2340, false, 1.0f}}) {
        SCOPED_TRACE(c.height);
        // Set before the components are added, because the field of view is already checked before
        // the first frame.
        app_.screen().SetSize(c.width, c.height);
        SceneObject* go = world_.CreateObject("Cam");
        Camera* camera = go->AddComponent<Camera>();
        camera->SetFieldOfView(60);
        auto* adapter = go->AddComponent<CameraAdapter>();
        go->AddComponent<CameraEx>();
        // The 60 degrees are scaled by height / width * 0.56: 60 * 1.333 * 0.56 = 44.8 for the
        // first screen and 60 * 2.167 * 0.56 = 72.8 for the second.
        EXPECT_NEAR(camera->fieldOfView(), 60.0f * c.height / c.width * 0.56f, 1e-3f);
        Frames(1);
        EXPECT_EQ(adapter->isWideScreen, c.wide);
        EXPECT_NEAR(camera->rect().width, c.viewportWidth, 1e-3f);
        // The band is centred, so half of the unused width lies on each side: (1 - 0.747) / 2 =
        // 0.127. On the taller screen the product would be 1.213, more than the screen, so the
        // width is 1 and x is 0.
        EXPECT_NEAR(camera->rect().x, (1.0f - c.viewportWidth) / 2.0f, 1e-3f);
        EXPECT_EQ(camera->rect().height, 1.0f);
    }
    EXPECT_NEAR(0.56f * 2048 / 1536, 0.747f, 1e-3f);
}

TEST_F(SmallCamerasTest, ADetectorUnderAHigherCameraHidesTheMainCameraWhileItLives) {
    SceneObject* mainObject = world_.CreateObject("Main");
    mainObject->SetTag("MainCamera");
    Camera* main = mainObject->AddComponent<Camera>();
    main->SetDepth(0);
    struct Case {
        float childDepth;
        bool mainEnabledWhileAlive;
    };
    // The main camera has depth 0, so -1 lies below it and 2 above it. The second round also
    // depends on the first having left the main camera enabled.
    for (const Case& c : {Case{-1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.childDepth);
        SceneObject* overlay = world_.CreateObject("Overlay");
        // The camera sits on a child and exists before the detector is added to the parent, since
        // the detector judges by the cameras below it.
        world_.CreateObject("Cam", overlay->transform())->AddComponent<Camera>()->SetDepth(c.childDepth);
        overlay->AddComponent<CameraDetector>();
        Frames(1);
        EXPECT_EQ(main->enabled(), c.mainEnabledWhileAlive);
        // Destroyed at once and not at the end of a frame, so the next line can check that the
        // detector's removal alone brings the main camera back.
        DestroyImmediate(overlay);
        EXPECT_TRUE(main->enabled());
    }
}

TEST_F(SmallCamerasTest, EffectsScaleWithTheFieldOfView) {
    SceneObject* cam = world_.CreateObject("Cam");
    Camera* camera = cam->AddComponent<Camera>();
    camera->SetFieldOfView(30);
    SceneObject* fx = world_.CreateObject("Fx", cam->transform());
    auto* adapt = fx->AddComponent<EffectAdaptCamera>();
    // Different factors for x and y show which one ends up on which axis of the scale.
    adapt->originScale = {2, 3, 1};
    adapt->Adapt();
    const float rad = 3.14159265f / 180.0f;
    const Vector3 s = fx->transform()->localScale();
    // x follows the ratio of the angles, 30 / 60 = 0.5, times 2. z follows the ratio of the
    // half-angle tangents, 0.268 / 0.577 = 0.464, times the y factor 3, about 1.39. The y scale
    // stays 1.
    EXPECT_NEAR(s.x, 0.5f * 2, 1e-4f);
    EXPECT_EQ(s.y, 1.0f);
    EXPECT_NEAR(s.z, std::tan(15 * rad) / std::tan(30 * rad) * 3, 1e-4f);
    // Without a camera: the error names the object.
    world_.CreateObject("Loose")->AddComponent<EffectAdaptCamera>();
    EXPECT_TRUE(log_->Contains("obj:Loose EffectAdaptCamera is null"));
}

TEST_F(SmallCamerasTest, TargetFollowRidesBesideTheTargetAlongZ) {
    auto* path = world_.CreateObject("Rail")->AddComponent<WaypointPath>();
    path->points = {{0, 0, 0}, {3, 1, 0}};
    Transform* runner = world_.CreateObject("Runner")->transform();
    auto* rider = world_.CreateObject("Rider")->AddComponent<TargetFollow>();
    // The path has two points, so index 5 is out of range; the next call names a path that does
    // not exist. Both must return false and leave the rider without a target.
    EXPECT_FALSE(rider->SetTarget(runner, "Rail", 5));
    EXPECT_FALSE(rider->SetTarget(runner, "Nowhere", 0));
    EXPECT_TRUE(log_->Contains("no waypoint 5 on path 'Rail'"));
    Frames(1);
    EXPECT_EQ(rider->transform()->position(), Vector3(0, 0, 0)) << "no target: stays";
    ASSERT_TRUE(rider->SetTarget(runner, "Rail", 1));
    // x = -7 must have no effect: x and y come from waypoint 1 (3, 1) and only z = 12 from the
    // runner.
    runner->SetPosition({-7, 0, 12});
    Frames(1);
    EXPECT_EQ(rider->transform()->position(), Vector3(3, 1, 12));
}

TEST_F(SmallCamerasTest, ColourGradingDrawsThroughItsMaterial) {
    SceneObject* cam = world_.CreateObject("Cam");
    cam->AddComponent<Camera>();
    auto* fx = cam->AddComponent<CameraFX>();
    // Emptied before the frame, so that back() can only be a blit made during it.
    Graphics::ClearBlitLog();
    Frames(1);
    ASSERT_FALSE(Graphics::blitLog().empty());
    EXPECT_EQ(Graphics::blitLog().back().material, nullptr) << "no shader: copied unchanged";

    // The shader has to be registered before the script sets it by name, or the component would
    // find nothing to build its material from.
    Shader::Register("Hidden/ColorGrade");
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("fx", fx));
    // The arguments are brightness, contrast, saturation, then blue, red and green, in that order
    // and not as RGB. Six different values make any swap show up in the checks below.
    const LuaResult r = env.DoString(R"(
        fx.shader = "Hidden/ColorGrade"
        fx:SetArgs(native.CameraFxArgs(1.2, 0.9, 0.5, 0.1, 0.2, 0.3))
        return fx:GetArgs().saturation
    )");
    ASSERT_TRUE(r.ok) << r.error;
    Graphics::ClearBlitLog();
    Frames(1);
    ASSERT_FALSE(Graphics::blitLog().empty());
    const Material* m = Graphics::blitLog().back().material;
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->GetFloat("_Brightness"), 1.2f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Contrast"), 0.9f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Saturation"), 0.5f);
    EXPECT_FLOAT_EQ(m->GetFloat("_blue"), 0.1f);
    EXPECT_FLOAT_EQ(m->GetFloat("_red"), 0.2f);
    EXPECT_FLOAT_EQ(m->GetFloat("_green"), 0.3f);
    Frames(1);
    EXPECT_EQ(Graphics::blitLog().back().material, m) << "made once";
}

}  // namespace
}  // namespace tessary::actors_test
