// [actors] The older follow camera: trailing an object at height and distance, a height above the
// line of sight, orbiting by drag and easing back.
#include <cmath>

#include "actors/CameraFollow.h"
#include "platform/path/WaypointMover.h"
#include "platform/path/WaypointPath.h"
#include "platform/render/Camera.h"
#include "ActorFixture.h"

namespace tessary::actors_test {
namespace {

// Puts the camera and its follow component on one object and the followed runner on another. No
// target is set here, so each test can change the follow's settings before calling
// SetLookAtObject.
class CameraFollowTest : public ActorFixture {
protected:
    CameraFollowTest() {
        SceneObject* cam = world_.CreateObject("Follow Camera");
        camera_ = cam->AddComponent<Camera>();
        follow_ = cam->AddComponent<CameraFollow>();
        object_ = world_.CreateObject("Runner")->transform();
    }
    Camera* camera_ = nullptr;
    CameraFollow* follow_ = nullptr;
    Transform* object_ = nullptr;
};

TEST_F(CameraFollowTest, TrailsBehindAndAboveTheObject) {
    EXPECT_EQ(CameraFollow::GetInstance(), follow_);
    EXPECT_FALSE(camera_->enabled()) << "no target yet";
    EXPECT_NEAR(follow_->distance, std::sqrt(989.0f), 1e-3f) << "no authored distance";
    follow_->SetLookAtObject(object_->sceneObject(), {0, 30, -40}, Quaternion::identity());
    EXPECT_TRUE(camera_->enabled());
    // The object runs along +z at 0.1 per frame. Every move restarts the blend, so each frame the
    // anchor closes dt / smoothtime = 0.04 of the gap: it settles 0.1 x 0.96 / 0.04 = 2.4 behind.
    for (int i = 0; i < 300; ++i) {
        object_->Translate({0, 0, 0.1f}, Space::World);
        Frames(1);
    }
    // At rest the anchor is 11 above the object and sqrt(989) from it in a straight line, so it
    // sits sqrt(989 - 121), about 29.46, behind. The start offset (0, 30, -40) plays no part in
    // this.
    const Vector3 expected = object_->position() + Vector3(0, 11, -std::sqrt(989.0f - 121.0f));
    EXPECT_NEAR(Vector3::Distance(follow_->GetPositon(), expected - Vector3(0, 0, 2.4f)), 0.0f, 0.01f);
    // With the object standing still the blend can finish, and the 2.4 lag disappears.
    Frames(100);
    EXPECT_NEAR(Vector3::Distance(follow_->GetPositon(), expected), 0.0f, 1e-3f);
    // The camera copies the anchor, which looks at the object.
    EXPECT_EQ(follow_->transform()->position(), follow_->GetPositon());
    const Vector3 look = follow_->GetRotation() * Vector3::forward();
    EXPECT_NEAR(Vector3::Distance(look, (object_->position() - expected).normalized()), 0.0f, 1e-3f);
}

// A height of 11 exceeds the distance of 5, so 25 - 121 is negative and has no real root. The
// horizontal part must become 0, not NaN, which leaves the anchor at (0, 11, 0).
TEST_F(CameraFollowTest, AHeightAboveTheLineOfSightStaysStraightAbove) {
    follow_->distance = 5;
    follow_->height = 11;
    follow_->SetLookAtObject(object_->sceneObject(), {0, 0, -5}, Quaternion::identity());
    Frames(100);
    const Vector3 p = follow_->GetPositon();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(Vector3::Distance(p, {0, 11, 0}), 0.0f, 1e-3f);
}

TEST_F(CameraFollowTest, DragOrbitsTheObjectAndReleaseEasesBack) {
    // The offset is already close to the resting pose, so one second is enough to settle before
    // rest is read.
    follow_->SetLookAtObject(object_->sceneObject(), {0, 11, -29.46f}, Quaternion::identity());
    Frames(50);
    const Vector3 rest = follow_->GetPositon();
    auto& input = world_.inputInjector();
    input.MouseMove({0, 0, 0});
    input.MouseButtonDown(0);
    // The press gets a frame of its own, so the drag is measured from x = 0.
    Frames(1);
    input.MouseMove({1000, 0, 0});  // 1000 px at 1 degree per pixel-second: 20 degrees
    Frames(1);
    const Vector3 orbit = follow_->transform()->position();
    // The object stands at the origin, so turning the rest position about the up axis gives the
    // orbit position directly.
    EXPECT_NEAR(Vector3::Distance(orbit, Quaternion::AngleAxis(20, Vector3::up()) * rest), 0.0f, 1e-2f);
    // Unclamped, this would be 100000 x 0.02 = 2000 degrees.
    input.MouseMove({100000, 0, 0});  // clamped at 60
    Frames(1);
    EXPECT_NEAR(Vector3::Distance(follow_->transform()->position(), Quaternion::AngleAxis(60, Vector3::up()) * rest),
                0.0f, 1e-2f);
    input.MouseButtonUp(0);
    Frames(100);
    EXPECT_NEAR(Vector3::Distance(follow_->transform()->position(), rest), 0.0f, 1e-2f);
    EXPECT_EQ(follow_->transform()->parent(), nullptr) << "back under its own parent";
}

TEST_F(CameraFollowTest, RegisteredFollowRecordsTheAnchorAtEachWaypoint) {
    auto* path = world_.CreateObject("Track")->AddComponent<WaypointPath>();
    // The points are 2 apart and the speed is 2, so a waypoint is reached each second: 52 frames
    // (1.04 s) pass the first, and 112 in total (2.24 s) pass the second.
    path->points = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}};
    auto* mover = object_->sceneObject()->AddComponent<WaypointMover>();
    mover->speed = 2;
    follow_->isRegister = true;
    follow_->SetLookAtObject(object_->sceneObject(), {0, 11, -29}, Quaternion::identity());
    mover->SetPath(path);
    Frames(52);  // past waypoint 1 at 1 s
    EXPECT_EQ(follow_->playPassPoint, 1);
    // Copied by value, so the check after waypoint 2 can show that the record was replaced.
    const Vector3 recorded = follow_->recordCameraPosition;
    EXPECT_LT(recorded.z, 0.0f) << "the anchor's pose when the object reached waypoint 1";
    Frames(60);
    EXPECT_EQ(follow_->playPassPoint, 2);
    EXPECT_NE(follow_->recordCameraPosition, recorded);
}

}  // namespace
}  // namespace tessary::actors_test
