// [actors] The compass needle and the UI connector lines.
#include <memory>

#include "actors/CompassPointTargetX.h"
#include "actors/DrawLine.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ActorFixture.h"

namespace tessary::actors_test {
namespace {

// Checks a compass component that turns a needle towards a target, and a line drawer that
// stretches reusable UI images between two points. The compass tests build a body, needle and
// goal, let frames run, then read the needle's local rotation, where the wobble adds to the steady
// angle. The line tests start from a canvas, a container, a template image, two sprites and three
// points, then show, hide and show again to see which object comes back. Both fixtures hold their
// objects in plain members, so the needle can be read only after Make has run.
class CompassTest : public ActorFixture {
protected:
    // A compass body at the origin facing `bodyYaw`, its needle, and a target at `target`.
    CompassPointTargetX* Make(float bodyYaw, const Vector3& target) {
        SceneObject* body = world_.CreateObject("Body");
        body->transform()->SetEulerAngles({0, bodyYaw, 0});
        needle = world_.CreateObject("Needle")->transform();
        // Passing false keeps the local pose, so the needle inherits the body's yaw and its local
        // rotation is left for the compass alone to set.
        needle->SetParent(body->transform(), false);
        SceneObject* goal = world_.CreateObject("Goal");
        goal->transform()->SetPosition(target);
        auto* compass = body->AddComponent<CompassPointTargetX>();
        compass->SetPoint(needle);
        compass->SetTargetObject(goal);
        return compass;
    }
    // A signed difference from zero, so that a needle swung to the negative side reads as -4 and
    // not 356.
    float NeedleAngle() { return AngleDiff(needle->localEulerAngles().x, 0.0f); }
    // Belongs to the latest Make call. Earlier rigs stay in the world, each with its own needle.
    Transform* needle = nullptr;
};

TEST_F(CompassTest, AStillNeedlePointsByTheBodyYawMinusTheTargetBearing) {
    struct Case {
        float bodyYaw;
        Vector3 target;
        float angle;
    };
    // The bearing runs clockwise from +z and ignores height: (10, 0, 0) lies at 90, so a body at
    // yaw 0 gives 0 - 90 = -90, and a target behind a body at yaw 30 gives 30 - 180 = -150.
    for (const Case& c : {Case{0, {0, 5, 10}, 0}, Case{0, {10, 0, 0}, -90}, Case{90, {10, 0, 0}, 0},
                          Case{30, {0, 0, -10}, -150}}) {
        CompassPointTargetX* compass = Make(c.bodyYaw, c.target);
        compass->SetData(0, 1);  // no wobble: from -0 to 0
        Frames(3);
        EXPECT_LT(Quaternion::Angle(needle->localRotation(), Quaternion::Euler({c.angle, 0, 90})), 0.01f)
            << c.bodyYaw << " " << c.target.x << "," << c.target.z;
    }
}

TEST_F(CompassTest, TheWobblePingPongsBetweenMinusAndPlusTheOffset) {
    CompassPointTargetX* compass = Make(0, {0, 0, 10});  // due north: the angle is the wobble alone
    compass->SetData(4, 1);                              // +-4 degrees, one sweep a second
    float low = 100, high = -100;
    // 150 frames of 0.02 s are three sweeps, enough to reach both ends. A frame moves the needle
    // about 8 * 0.02 = 0.16 degrees, so a sampled extreme stays within the 0.2 tolerance.
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        low = std::min(low, NeedleAngle());
        high = std::max(high, NeedleAngle());
    }
    EXPECT_NEAR(low, -4.0f, 0.2f);
    EXPECT_NEAR(high, 4.0f, 0.2f);
    compass->SetData(0.000001f, 1);  // the "off" value
    Frames(1);
    EXPECT_NEAR(NeedleAngle(), 0.0f, 1e-4f);
}

class DrawLineTest : public ActorFixture {
protected:
    DrawLineTest() {
        SceneObject* canvas = world_.CreateObjectWith<RectTransform>("Canvas");
        lines = world_.CreateObjectWith<RectTransform>("Lines", canvas->transform());
        draw = lines->AddComponent<DrawLine>();
        // Created outside the Lines container, so the child counts below see drawn lines only. Its
        // size of 4 is the thickness the drawn lines keep.
        SceneObject* templ = world_.CreateObjectWith<RectTransform>("LineTemplate");
        Rect(templ)->SetSizeDelta({4, 4});
        draw->lineImage = templ->AddComponent<Image>();
        for (int i = 0; i < 2; ++i)
            draw->lineSpriteList.push_back(Sprite::Create(std::make_shared<Texture2D>(4, 4), {0, 0, 4, 4}, {0.5f, 0.5f}));
        a = Point("A", {0, 0});
        b = Point("B", {100, 0});
        c = Point("C", {0, 60});
    }
    RectTransform* Point(const char* name, const Vector2& at) {
        auto* r = Rect(world_.CreateObjectWith<RectTransform>(name, world_.Find("Canvas")->transform()));
        r->SetAnchoredPosition(at);
        return r;
    }
    static RectTransform* Rect(SceneObject* o) { return RectTransform::Of(o->transform()); }

    SceneObject* lines = nullptr;
    DrawLine* draw = nullptr;
    RectTransform *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(DrawLineTest, LinesAreLaidBetweenTheirPointsAndHiddenOnesAreReused) {
    // The first argument picks the sprite. With 0 as the last one the length goes into the width,
    // here 100 by 4, centred at (0 + 100) / 2 = 50.
    SceneObject* flat = draw->ShowDrawLine(0, a, b, 0);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(Rect(flat)->sizeDelta(), Vector2(100, 4));
    EXPECT_EQ(Rect(flat)->anchoredPosition(), Vector2(50, 0));
    EXPECT_NEAR(AngleDiff(flat->transform()->localEulerAngles().z, 0), 0.0f, 1e-4f) << "unrotated";
    EXPECT_EQ(flat->GetComponent<Image>()->sprite(), draw->lineSpriteList[0]);

    // With 1 as the last argument the length goes into the height instead, and the line turns to
    // follow the direction from c to a.
    SceneObject* up = draw->ShowDrawLine(1, a, c, 1);
    EXPECT_NE(up, flat);
    EXPECT_EQ(Rect(up)->sizeDelta(), Vector2(4, 60));
    EXPECT_NEAR(AngleDiff(up->transform()->localEulerAngles().z, 180), 0.0f, 1e-3f) << "a - c points down";
    EXPECT_EQ(lines->transform()->childCount(), 2);

    draw->HideAllLine();
    EXPECT_FALSE(flat->activeSelf());
    SceneObject* again = draw->ShowDrawLine(1, b, c, 0);
    EXPECT_EQ(again, flat) << "the first hidden line is reused";
    EXPECT_TRUE(again->activeSelf());
    // Still two children after three calls, so the third drew on a hidden line and created
    // nothing.
    EXPECT_EQ(lines->transform()->childCount(), 2);
}

TEST_F(DrawLineTest, AStyleOutsideTheListDrawsTheLineWithoutItsOldSprite) {
    // Style 1 gives the line a sprite first; otherwise the null check below would pass even if
    // reuse left the old one in place.
    SceneObject* line = draw->ShowDrawLine(1, a, b, 0);
    draw->HideAllLine();
    SceneObject* reused = draw->ShowDrawLine(5, a, c, 0);
    ASSERT_EQ(reused, line);
    EXPECT_EQ(reused->GetComponent<Image>()->sprite(), nullptr);
    EXPECT_TRUE(log_->Contains(LogLevel::Error, "no line sprite 5"));
    EXPECT_TRUE(reused->activeSelf());
    // A missing end point yields no line at all, unlike a bad style, which still draws one.
    EXPECT_EQ(draw->ShowDrawLine(0, a, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace tessary::actors_test
