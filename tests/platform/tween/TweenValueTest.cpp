// The value kinds: numbers, vectors, colours and rotations, axis and alpha tweens, snapping.
#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "platform/math/Quaternion.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/TweenShortcuts.h"

namespace tessary {
namespace {

class TweenValues : public ::testing::Test {
protected:
    void Step(double dt) { manager.Update(dt, dt); }
    TweenManager manager;
    // It has to be declared after the manager, so that the manager is still there when the
    // installation is undone.
    ScopedTweenManager scope{manager};  // the shortcuts use the static front
};

TEST_F(TweenValues, IntegersRoundHalvesToEven) {
    struct Case {
        int end;
        double at;
        int expected;
    };
    // The raw values are 0.5, 1.5, 2.5, 3.5 and -1.5, and the ties go to 0, 2, 2, 4 and -2.
    // Rounding halves upwards would give 1 for the first and 3 for the third.
    const Case cases[] = {{1, 0.5, 0}, {3, 0.5, 2}, {10, 0.25, 2}, {14, 0.25, 4}, {-3, 0.5, -2}, {7, 1.0, 7}};
    for (const auto& c : cases) {
        int v = 0;
        manager.To([&] { return v; }, [&](int n) { v = n; }, c.end, 1.0f).SetEase(Ease::Linear);
        Step(c.at);
        EXPECT_EQ(v, c.expected) << "end " << c.end << " at " << c.at;
        // The lambdas refer to this round's v. A tween left alive, such as one stopped at 0.5 of
        // its 1 s, would write to a dead variable in the next round.
        manager.KillAll();
    }
}

TEST_F(TweenValues, DoublesVectorsAndColoursInterpolateComponentwise) {
    double d = 1.0;
    Vector2 v2(1, 1);
    Vector3 v3;
    Color color(0, 0, 0, 0);
    // A float near 1 has steps of about 1e-7, so a change of 1e-12 would vanish if the value
    // passed through single precision.
    manager.To([&] { return d; }, [&](double n) { d = n; }, 1.0 + 1e-12, 1.0f).SetEase(Ease::Linear);
    manager.To([&] { return v2; }, [&](Vector2 n) { v2 = n; }, Vector2(3, -1), 1.0f).SetEase(Ease::Linear);
    manager.To([&] { return v3; }, [&](Vector3 n) { v3 = n; }, Vector3(2, 4, 6), 1.0f).SetEase(Ease::Linear);
    TweenColor([&] { return color; }, [&](Color n) { color = n; }, Color(1, 0.5f, 0.25f, 1), 1.0f)
        .SetEase(Ease::Linear);
    Step(0.5);
    EXPECT_DOUBLE_EQ(d, 1.0 + 0.5e-12);  // kept in double precision
    EXPECT_TRUE(v2.Equals(Vector2(2, 0)));
    EXPECT_TRUE(v3.Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(color.Equals(Color(0.5f, 0.25f, 0.125f, 0.5f)));
    Step(0.5);
    EXPECT_TRUE(v3.Equals(Vector3(2, 4, 6)));  // the exact end value, not start + change
}

TEST_F(TweenValues, QuaternionsSlerp) {
    Quaternion q = Quaternion::identity();
    manager.To([&] { return q; }, [&](Quaternion n) { q = n; }, Quaternion::Euler(0, 90, 0), 1.0f)
        .SetEase(Ease::Linear);
    Step(0.5);
    EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(0, 45, 0)), 1e-3f);
    // The interpolated rotation must keep unit length, which the angle check alone would not show.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
}

TEST_F(TweenValues, EulerRotationPaths) {
    struct Case {
        const char* name;
        Vector3 start, end;
        RotateMode mode;
        bool relative;
        double at;
        Vector3 expected;
    };
    const Case cases[] = {
        // Fast: 350 -> 10 goes forwards through 0, not back through 180.
        {"FastWraps", {0, 350, 0}, {0, 10, 0}, RotateMode::Fast, false, 0.25, {0, 355, 0}},
        {"FastWrapsPitchAndRoll", {10, 0, 340}, {350, 0, 20}, RotateMode::Fast, false, 0.5, {0, 0, 0}},
        // FastBeyond360 uses the angles as given: 0 -> 720 is two turns.
        {"Beyond360", {0, 0, 0}, {0, 720, 0}, RotateMode::FastBeyond360, false, 0.25, {0, 180, 0}},
        // A relative Fast rotation turns by exactly the given angles.
        {"RelativeFullTurn", {0, 30, 0}, {0, 360, 0}, RotateMode::Fast, true, 0.5, {0, 210, 0}},
    };
    // The 20 degrees from 350 forwards to 10 give 355 after a quarter. In the second case pitch
    // turns back from 10 to 0 while roll goes on from 340 to 360. The full relative turn is
    // checked halfway, at 30 + 180 = 210, because its start and end are the same rotation.
    // Comparing by angle makes 360 and 0 equal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = Quaternion::Euler(c.start);
        manager.ToEulerAngles([&] { return q; }, [&](Quaternion n) { q = n; }, c.end, 1.0f, c.mode)
            .SetEase(Ease::Linear)
            .SetRelative(c.relative);
        Step(c.at);
        EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(c.expected)), 0.01f);
        manager.KillAll();
    }
}

TEST_F(TweenValues, AxisTweensLeaveTheOtherComponentsToTheirOwners) {
    Vector3 v(0, 5, 0);
    manager.ToAxis([&] { return v; }, [&](Vector3 n) { v = n; }, 2.0f, AxisConstraint::X, 1.0f)
        .SetEase(Ease::Linear);
    Step(0.5);
    EXPECT_TRUE(v.Equals(Vector3(1, 5, 0)));
    v.y = 8;  // someone else moves y
    v.z = 1;
    // At 0.75 s x is 1.5, while y and z keep what was written in between. The tween must read the
    // current vector for each update and replace just its own component.
    Step(0.25);
    EXPECT_TRUE(v.Equals(Vector3(1.5f, 8, 1)));
}

TEST_F(TweenValues, AlphaTweensChangeOnlyAlpha) {
    Color c(1, 0, 0, 1);
    // Alpha runs from 1 to 0 and stands at 0.25 after 0.75 s. The green written halfway has to
    // survive, so the whole colour cannot come from a copy taken at the start.
    TweenFade([&] { return c; }, [&](Color n) { c = n; }, 0.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.5);
    c.g = 1;
    Step(0.25);
    EXPECT_TRUE(c.Equals(Color(1, 1, 0, 0.25f)));
}

TEST_F(TweenValues, AnchoredPositionShortcutsOverAGetterAndSetter) {
    Vector2 anchored(0, 10);
    auto get = [&] { return anchored; };
    auto set = [&](Vector2 n) { anchored = n; };
    // The last argument turns snapping to whole numbers on.
    TweenAnchorPos(get, set, Vector2(3, 13), 1.0f, true).SetEase(Ease::Linear);
    Step(0.5);
    EXPECT_TRUE(anchored.Equals(Vector2(2, 12)));  // 1.5 and 11.5 snap to the even neighbours
    manager.KillAll();
    // These start from the snapped (2, 12), so halfway they give x = 3 and y = 16. Both write the
    // same vector in one update, and neither may undo the other's axis.
    TweenAnchorPosY(get, set, 20.0f, 1.0f).SetEase(Ease::Linear);
    TweenAnchorPosX(get, set, 4.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.5);
    EXPECT_TRUE(anchored.Equals(Vector2(3, 16)));
}

TEST_F(TweenValues, StaticFrontUsesTheInstalledManager) {
    float v = 0.0f;
    TweenManager other;
    {
        // While this scope lives, the static calls go to the other manager. Its end brings the
        // fixture's manager back.
        ScopedTweenManager inner(other);
        Tweener t = Tweens::To([&] { return v; }, [&](float n) { v = n; }, 1, 1.0f).SetTarget(5);
        ::tessary::Sequence s = Tweens::Sequence();
        s.Append(t);
        EXPECT_EQ(&Tweens::Manager(), &other);
        EXPECT_EQ(Tweens::Kill(TweenTarget(5)), 0);  // nested: controlled by the sequence
        // The appended tween is part of the sequence, so the sequence alone counts as active.
        EXPECT_EQ(other.ActiveCount(), 1);
    }
    EXPECT_EQ(&Tweens::Manager(), &manager);
    // Being installed matters just for the static calls. The other manager still owns its sequence
    // and plays it when updated directly.
    other.Update(1.0, 1.0);
    EXPECT_EQ(v, 1.0f);
}

}  // namespace
}  // namespace tessary
