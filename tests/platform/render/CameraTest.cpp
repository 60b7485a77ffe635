/*
 * Checks the geometry of a camera: conversions between world, screen and viewport points, the
 * pixel rectangle, the matrices, picking rays, and the static queries for the current world's
 * cameras. Expected values are computed independently from the transform's axes and plain
 * trigonometry, then compared within a tolerance. Screen points have their origin at the bottom
 * left and carry the distance along the view axis in z. The fixture supplies an 800 by 600 screen
 * and makes its world the current one, which the static queries depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// Base tolerance for float results in pixels or world units; tests over several distances multiply
// it by the distance, since the rounding error grows with it.
constexpr float kTol = 2e-3f;
constexpr double kPi = 3.14159265358979323846;

// Each argument is evaluated once, and the loop wrapper makes the macro a single statement.
// Arguments must be written as Vector3(...), because the preprocessor would split a bare braced
// list at its commas.
#define EXPECT_VEC3_NEAR(actual, expected, tol)       \
    do {                                              \
        const Vector3 a_ = (actual), e_ = (expected); \
        EXPECT_NEAR(a_.x, e_.x, tol) << "x";          \
        EXPECT_NEAR(a_.y, e_.y, tol) << "y";          \
        EXPECT_NEAR(a_.z, e_.z, tol) << "z";          \
    } while (0)

class CameraFixture : public ::testing::Test {
protected:
    CameraFixture() : appScope_(app_), world_(std::make_shared<ManualClock>()), worldScope_(world_) {
        app_.screen().SetSize(800, 600);
    }

    // The pose is set before the camera is added. The camera itself starts with default settings,
    // which several tests rely on: field of view 60, orthographic size 5, near plane 0.3 and far
    // plane 1000.
    Camera* MakeCamera(const Vector3& position, const Vector3& euler, const char* name = "Camera") {
        SceneObject* o = world_.CreateObject(name);
        o->transform()->SetPosition(position);
        o->transform()->SetEulerAngles(euler);
        return o->AddComponent<Camera>();
    }

    // World point at camera-space offsets (x right, y up, d forward) of the camera.
    static Vector3 Along(const Camera& c, float x, float y, float d) {
        // Built from the transform's axes alone, without the camera's matrices, so it can serve as
        // an independent expectation for the conversions.
        const Transform* t = c.transform();
        return t->position() + t->right() * x + t->up() * y + t->forward() * d;
    }

    Application app_;
    ScopedCurrentApplication appScope_;
    World world_;
    // Declared after the world it refers to, so it is constructed later and released earlier.
    World::Scope worldScope_;
};

TEST_F(CameraFixture, ScreenCentreAndCornersMapToTheViewAxisAndFrustumEdges) {
    struct Case {
        bool orthographic;
        Vector3 position;
        Vector3 euler;
    };
    const Case cases[] = {
        {false, {0, 0, 0}, {0, 0, 0}},
        {false, {1, 2, -10}, {10, 20, 0}},
        {true, {0, 0, 0}, {0, 0, 0}},
        {true, {-3, 5, 7}, {45, 45, 15}},
    };
    // Every pose is run at three distances. The rotated poses catch errors that cancel out when
    // the camera sits at the origin and looks along z.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orthographic ? "ortho" : "persp") + " at " + c.position.ToString());
        Camera* cam = MakeCamera(c.position, c.euler);
        cam->SetOrthographic(c.orthographic);
        cam->SetOrthographicSize(5);
        cam->SetFieldOfView(60);
        const float aspect = 800.0f / 600.0f;
        ASSERT_FLOAT_EQ(cam->aspect(), aspect);

        for (float d : {1.0f, 10.0f, 250.0f}) {
            EXPECT_VEC3_NEAR(cam->WorldToScreenPoint(Along(*cam, 0, 0, d)), Vector3(400, 300, d), kTol * d);
            EXPECT_VEC3_NEAR(cam->ScreenToWorldPoint({400, 300, d}), Along(*cam, 0, 0, d), kTol * d);
            // Half extents of the view at distance d.
            const float halfH = c.orthographic ? 5.0f : d * static_cast<float>(std::tan(30.0 * kPi / 180.0));
            const float halfW = halfH * aspect;
            EXPECT_VEC3_NEAR(cam->WorldToScreenPoint(Along(*cam, halfW, halfH, d)), Vector3(800, 600, d),
                             kTol * d);
            EXPECT_VEC3_NEAR(cam->WorldToScreenPoint(Along(*cam, -halfW, -halfH, d)), Vector3(0, 0, d),
                             kTol * d);
            // Viewport coordinates run from 0 to 1 whatever the screen size, so the tolerance is
            // tighter and is not scaled. This is the top left corner.
            EXPECT_VEC3_NEAR(cam->WorldToViewportPoint(Along(*cam, -halfW, halfH, d)), Vector3(0, 1, d),
                             1e-4f);
            EXPECT_VEC3_NEAR(cam->ScreenToWorldPoint({800, 0, d}), Along(*cam, halfW, -halfH, d), kTol * d);
        }
        world_.DestroyImmediate(cam->sceneObject());
    }
}

TEST_F(CameraFixture, WorldScreenRoundTripsForBothProjections) {
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera({2, -1, -20}, {-15, 30, 5});
        cam->SetOrthographic(ortho);
        cam->SetOrthographicSize(7.5f);
        cam->SetFieldOfView(45);
        // All four points lie ahead of the camera, so the perspective divide works with a positive
        // distance.
        const Vector3 points[] = {{0, 0, 0}, {3, 4, 5}, {-10, 2, 30}, {7, -7, -2}};
        for (const Vector3& p : points) {
            const Vector3 s = cam->WorldToScreenPoint(p);
            EXPECT_VEC3_NEAR(cam->ScreenToWorldPoint(s), p, 1e-3f);
            const Vector3 v = cam->WorldToViewportPoint(p);
            EXPECT_VEC3_NEAR(cam->ViewportToWorldPoint(v), p, 1e-3f);
            EXPECT_VEC3_NEAR(cam->ViewportToScreenPoint(v), s, 1e-3f);
            EXPECT_VEC3_NEAR(cam->ScreenToViewportPoint(s), v, 1e-5f);
            // z is the distance along the view axis.
            EXPECT_NEAR(s.z, Vector3::Dot(p - cam->transform()->position(), cam->transform()->forward()),
                        1e-3f);
        }
        world_.DestroyImmediate(cam->sceneObject());
    }
}

TEST_F(CameraFixture, ViewportRectSelectsAndClipsThePixelRect) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    // Fractions of the 800 by 600 screen: x 0.5 * 800 = 400, width 400, height 0.5 * 600 = 300.
    // The aspect follows the resulting pixels, not the whole screen.
    cam->SetRect({0.5f, 0.0f, 0.5f, 0.5f});
    EXPECT_EQ(cam->pixelRect(), Rect(400, 0, 400, 300));
    EXPECT_EQ(cam->pixelWidth(), 400);
    EXPECT_FLOAT_EQ(cam->aspect(), 400.0f / 300.0f);
    // The centre of the sub-rectangle is the view axis.
    EXPECT_VEC3_NEAR(cam->WorldToScreenPoint({0, 0, 10}), Vector3(600, 150, 10), kTol);
    EXPECT_VEC3_NEAR(cam->ScreenToViewportPoint({600, 150, 3}), Vector3(0.5f, 0.5f, 3), 1e-6f);

    // A rectangle reaching past the screen is cut to it.
    cam->SetRect({0.75f, -0.5f, 0.5f, 1.0f});
    EXPECT_EQ(cam->pixelRect(), Rect(600, 0, 200, 300));

    // The reverse direction divides by the screen size: 200 / 800 and 150 / 600 both give 0.25.
    cam->SetPixelRect({200, 150, 400, 300});
    EXPECT_EQ(cam->rect(), Rect(0.25f, 0.25f, 0.5f, 0.5f));
}

TEST_F(CameraFixture, TargetTextureSizeReplacesTheScreen) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    // With a target set, its size drives both the pixel rectangle and the aspect, 256 / 128 = 2,
    // and the view axis lands on its centre. Passing null goes back to the screen.
    cam->SetTargetTexture(std::make_shared<RenderTexture>(256, 128, 16));
    EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 256, 128));
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    EXPECT_VEC3_NEAR(cam->WorldToScreenPoint({0, 0, 5}), Vector3(128, 64, 5), kTol);
    cam->SetTargetTexture(nullptr);
    EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 800, 600));
}

TEST_F(CameraFixture, MatricesFollowTheEngineConventions) {
    Camera* cam = MakeCamera({1, 2, 3}, {0, 90, 0});
    cam->transform()->SetLocalScale({2, 3, 4});  // never distorts the view
    // Camera space looks down negative z, while the transform's forward is positive z. The sign
    // flips in this matrix, which is why points ahead have a negative z here but a positive
    // distance in screen points.
    const Matrix4x4 view = cam->worldToCameraMatrix();
    EXPECT_VEC3_NEAR(view.MultiplyPoint3x4({1, 2, 3}), Vector3(0, 0, 0), 1e-5f);
    // Looking along +x: a point 5 ahead is at camera-space z = -5.
    EXPECT_VEC3_NEAR(view.MultiplyPoint3x4({6, 2, 3}), Vector3(0, 0, -5), 1e-5f);
    EXPECT_VEC3_NEAR(cam->cameraToWorldMatrix().MultiplyPoint3x4({0, 0, -5}), Vector3(6, 2, 3), 1e-5f);
    EXPECT_TRUE(cam->projectionMatrix() == Matrix4x4::Perspective(60, 800.0f / 600.0f, 0.3f, 1000.0f));
    cam->SetOrthographic(true);
    // The orthographic size is half the height, so the half width is 5 * 800 / 600 = 6.67.
    EXPECT_TRUE(cam->projectionMatrix() ==
                Matrix4x4::Ortho(-5 * 800.0f / 600.0f, 5 * 800.0f / 600.0f, -5, 5, 0.3f, 1000.0f));

    // A custom projection is used by the conversions too.
    cam->SetOrthographic(false);
    const Vector3 before = cam->WorldToScreenPoint({10, 3, 4});
    // The custom matrix equals the one the camera would build itself, so the conversions must give
    // the same results through the custom path.
    cam->SetProjectionMatrix(Matrix4x4::Perspective(60, 800.0f / 600.0f, 0.3f, 1000.0f));
    EXPECT_VEC3_NEAR(cam->WorldToScreenPoint({10, 3, 4}), before, 1e-3f);
    EXPECT_VEC3_NEAR(cam->ScreenToWorldPoint(before), Vector3(10, 3, 4), 1e-2f);
    cam->ResetProjectionMatrix();
    EXPECT_FALSE(cam->hasCustomProjection());
}

TEST_F(CameraFixture, ScreenPointToRayStartsAtTheNearPlane) {
    Camera* cam = MakeCamera({0, 1, -10}, {0, 0, 0});
    cam->SetNearClipPlane(0.5f);
    const Ray centre = cam->ScreenPointToRay(Vector2(400, 300));
    // The camera stands at z -10 and the near plane is 0.5 ahead, which puts the origin at -9.5.
    EXPECT_VEC3_NEAR(centre.origin(), Vector3(0, 1, -9.5f), 1e-5f);
    EXPECT_VEC3_NEAR(centre.direction(), Vector3(0, 0, 1), 1e-5f);

    // Through the top-right corner: the frustum's edge direction.
    const float t = static_cast<float>(std::tan(30.0 * kPi / 180.0));
    const Ray corner = cam->ScreenPointToRay(Vector2(800, 600));
    EXPECT_VEC3_NEAR(corner.direction(), Vector3(t * 4 / 3, t, 1).normalized(), 1e-5f);
    // The origin lies on the near plane, not at distance 0.5 along the ray: with t = 0.577 the
    // offsets are 0.5 * 0.770 = 0.385 to the right and 0.5 * 0.577 = 0.289 up.
    EXPECT_VEC3_NEAR(corner.origin(), Vector3(0.5f * t * 4 / 3, 1 + 0.5f * t, -9.5f), 1e-5f);
    // Every point of the ray maps back to the same screen point.
    const Vector3 far = corner.GetPoint(40);
    // The camera looks along z from -10, so the expected distance is the point's z plus 10.
    EXPECT_VEC3_NEAR(cam->WorldToScreenPoint(far), Vector3(800, 600, far.z + 10), 2e-2f);

    cam->SetOrthographic(true);
    const Ray side = cam->ScreenPointToRay(Vector2(0, 300));
    EXPECT_VEC3_NEAR(side.direction(), Vector3(0, 0, 1), 1e-5f);
    // Orthographic rays are parallel and differ only in origin: the left edge is 5 * 4 / 3 = 6.67
    // units from the axis.
    EXPECT_VEC3_NEAR(side.origin(), Vector3(-5.0f * 4 / 3, 1, -9.5f), 1e-4f);
}

TEST_F(CameraFixture, OverlayAndPlaneHelpers) {
    // Null camera: a screen point is a world point on the canvas plane.
    Vector3 hit;
    ASSERT_TRUE(Camera::ScreenPointToPlane(nullptr, {120, 45}, {0, 0, 0}, {0, 0, -1}, hit));
    EXPECT_VEC3_NEAR(hit, Vector3(120, 45, 0), 1e-4f);
    // Zero tolerance, because without a camera the point must come back unchanged.
    EXPECT_VEC3_NEAR(Camera::WorldToScreenPointOrOverlay(nullptr, {3, 4, 5}), Vector3(3, 4, 5), 0);

    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    ASSERT_TRUE(Camera::ScreenPointToPlane(cam, {400, 300}, {0, 0, 20}, {0, 0, -1}, hit));
    EXPECT_VEC3_NEAR(hit, Vector3(0, 0, 20), 1e-3f);
    // A plane behind the camera is not hit; nor is one parallel to the ray.
    EXPECT_FALSE(Camera::ScreenPointToPlane(cam, {400, 300}, {0, 0, -20}, {0, 0, -1}, hit));
    EXPECT_FALSE(Camera::ScreenPointToPlane(cam, {400, 300}, {0, 5, 0}, {0, 1, 0}, hit));
}

TEST_F(CameraFixture, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = MakeCamera({0, 0, 0}, {0, 0, 0}, "UICamera");
    Camera* first = MakeCamera({0, 0, 0}, {0, 0, 0}, "Main1");
    Camera* second = MakeCamera({0, 0, 0}, {0, 0, 0}, "Main2");
    first->sceneObject()->SetTag("MainCamera");
    second->sceneObject()->SetTag("MainCamera");
    // The camera named UICamera was created earlier but has no tag, so it is passed over; between
    // the two tagged ones the earlier created wins.
    EXPECT_EQ(Camera::main(), first);
    EXPECT_EQ(Camera::allCamerasCount(), 3);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // The list holds enabled cameras only and keeps their creation order.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{ui, second}));
    // Deactivating the object removes its camera from the queries just as disabling the component
    // does.
    second->sceneObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::main(), first);

    // Another world's cameras are not this world's.
    World other(std::make_shared<ManualClock>());
    {
        // The inner scope makes the other world current until the block ends.
        World::Scope scope(other);
        EXPECT_EQ(Camera::main(), nullptr);
        EXPECT_EQ(Camera::allCamerasCount(), 0);
    }
}

TEST_F(CameraFixture, BadSettingsAreRefusedWithAnError) {
    ScopedLogCapture log;
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->SetFieldOfView(NAN);
    cam->SetOrthographicSize(INFINITY);
    cam->SetAspect(-1);
    // One error for each refused value; the checks below show that the previous settings stayed in
    // force.
    EXPECT_EQ(log->Count(LogLevel::Error), 3u);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 60);
    EXPECT_FLOAT_EQ(cam->orthographicSize(), 5);
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600.0f);
    // A finite value out of range is clamped to 179 rather than refused.
    cam->SetFieldOfView(500);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179);
}

}  // namespace
}  // namespace tessary
