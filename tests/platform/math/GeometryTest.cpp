/*
 * Checks the 2D rectangle, axis-aligned box, ray and plane types against positions and distances
 * worked out by hand. Much of it concerns boundaries: rectangles are half-open and do not overlap
 * when they merely touch, while boxes include their faces and do intersect on contact. Ray hits on
 * boxes and planes are reported through an out parameter as a distance along a unit direction.
 * Several tests change one object step by step, so their assertions depend on the order of the
 * calls before them.
 */
#include <gtest/gtest.h>

#include "platform/math/Bounds.h"
#include "platform/math/MathTestUtil.h"
#include "platform/math/Plane.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"

namespace tessary {
namespace {

using test::VecNear;

TEST(MathRect, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
    const Rect r(10, 20, 30, 40);
    struct Case {
        Vector2 p;
        bool inside;
    };
    // The rectangle covers x in [10, 40) and y in [20, 60). Half-open ranges let neighbouring
    // rectangles share an edge without both claiming a point on it.
    const Case cases[] = {{{10, 20}, true},       {{25, 40}, true},  {{39.999f, 59.999f}, true},
                          {{40, 30}, false},      {{20, 60}, false}, {{9.999f, 30}, false},
                          {{20, 19.999f}, false}, {{40, 60}, false}};
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.ToString();
    EXPECT_TRUE(r.Contains(Vector3(15, 25, 99)));  // z ignored

    // Starting at (40, 60) with negative size, this spans the same area as r. The plain test finds
    // nothing inside it; passing true makes it accept negative sizes.
    const Rect inverted(40, 60, -30, -40);
    EXPECT_FALSE(inverted.Contains(Vector3(25, 40, 0)));
    EXPECT_TRUE(inverted.Contains(Vector3(25, 40, 0), true));
}

TEST(MathRect, OverlapsNeedsSharedInterior) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Overlaps(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(r.Overlaps(Rect(2, 2, 1, 1)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching edge
    EXPECT_FALSE(r.Overlaps(Rect(0, -5, 10, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(20, 20, 1, 1)));
    // With its negative size this covers 5 to 15 on both axes, so it shares 5 to 10 with r, but
    // that counts only when inversion is allowed.
    EXPECT_FALSE(r.Overlaps(Rect(15, 15, -10, -10)));
    EXPECT_TRUE(r.Overlaps(Rect(15, 15, -10, -10), true));
}

TEST(MathRect, AccessorsAndSetters) {
    Rect r = Rect::MinMaxRect(1, 2, 5, 10);
    EXPECT_EQ(r, Rect(1, 2, 4, 8));
    EXPECT_TRUE(r.center().Equals(Vector2(3, 6)));
    EXPECT_TRUE(r.max().Equals(Vector2(5, 10)));
    r.SetXMin(0);  // keeps xMax
    EXPECT_EQ(r, Rect(0, 2, 5, 8));
    r.SetYMax(4);  // keeps yMin
    EXPECT_EQ(r, Rect(0, 2, 5, 2));
    r.SetCenter(Vector2(0, 0));  // keeps size
    EXPECT_EQ(r, Rect(-2.5f, -1, 5, 2));
    // The max corner (2.5, 1) stays put, so the size grows to 2.5 + 3 = 5.5 by 1 + 3 = 4.
    r.SetMin(Vector2(-3, -3));
    EXPECT_EQ(r, Rect(-3, -3, 5.5f, 4));
    r.SetPosition(Vector2(1, 1));
    r.SetSize(Vector2(2, 2));
    EXPECT_EQ(r, Rect(1, 1, 2, 2));
    EXPECT_EQ(r.ToString(), "(x:1.00, y:1.00, width:2.00, height:2.00)");
}

TEST(MathRect, NormalizedCoordinates) {
    const Rect r(10, 20, 100, 50);
    // x = 10 + 0.5 * 100 = 60 and y = 20 + 0.2 * 50 = 30.
    EXPECT_TRUE(Rect::NormalizedToPoint(r, Vector2(0.5f, 0.2f)).Equals(Vector2(60, 30)));
    EXPECT_TRUE(Rect::NormalizedToPoint(r, Vector2(2, -1)).Equals(Vector2(110, 20)));  // clamped
    EXPECT_TRUE(Rect::PointToNormalized(r, Vector2(35, 45)).Equals(Vector2(0.25f, 0.5f)));
    EXPECT_TRUE(Rect::PointToNormalized(r, Vector2(-100, 500)).Equals(Vector2(0, 1)));
    // A zero width leaves nothing to divide by, so that axis yields 0 while y still gives 5 / 10.
    EXPECT_TRUE(Rect::PointToNormalized(Rect(0, 0, 0, 10), Vector2(3, 5)).Equals(Vector2(0, 0.5f)));
}

TEST(MathBounds, ShapeAndContainmentIncludeFaces) {
    // The constructor takes the centre and the full size; extents hold half of that size.
    Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_TRUE(b.extents.Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(b.min().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(b.max().Equals(Vector3(2, 4, 6)));
    EXPECT_TRUE(b.Contains(Vector3(0, 0, 0)));
    EXPECT_TRUE(b.Contains(Vector3(2, 4, 6)));
    EXPECT_TRUE(b.Contains(Vector3(1, 4, 3)));
    EXPECT_FALSE(b.Contains(Vector3(2.001f, 1, 1)));
    EXPECT_FALSE(b.Contains(Vector3(1, 1, -0.001f)));
    b.SetMax(Vector3(4, 4, 6));  // min stays
    EXPECT_TRUE(b.min().Equals(Vector3::zero()));
    // Moving one corner shifts the centre too: x runs from 0 to 4 now, so its middle is 2.
    EXPECT_TRUE(b.center.Equals(Vector3(2, 2, 3)));
}

TEST(MathBounds, EncapsulateAndExpand) {
    // A zero-size box is still a point at the origin, and that point remains part of the box as it
    // grows.
    Bounds b(Vector3::zero(), Vector3::zero());
    b.Encapsulate(Vector3(2, -1, 0));
    b.Encapsulate(Vector3(-1, 3, 1));
    EXPECT_TRUE(b.min().Equals(Vector3(-1, -1, 0)));
    EXPECT_TRUE(b.max().Equals(Vector3(2, 3, 1)));
    b.Encapsulate(Vector3(0, 0, 0.5f));  // already inside: no change
    EXPECT_TRUE(b.max().Equals(Vector3(2, 3, 1)));
    // The added box spans 9 to 11 on x and -1 to 1 on y and z, so it raises max x to 11 and lowers
    // min z to -1.
    b.Encapsulate(Bounds(Vector3(10, 0, 0), Vector3(2, 2, 2)));
    EXPECT_TRUE(b.max().Equals(Vector3(11, 3, 1)));
    EXPECT_TRUE(b.min().Equals(Vector3(-1, -1, -1)));
    // Expand adds to the total size, so a face moves out by half the amount: 2 shifts min from -1
    // to -2.
    b.Expand(2.0f);
    EXPECT_TRUE(b.min().Equals(Vector3(-2, -2, -2)));
    b.Expand(Vector3(0, 0, 4));
    EXPECT_TRUE(b.size().Equals(Vector3(14, 6, 8)));
}

TEST(MathBounds, IntersectsTouchingBoxes) {
    const Bounds a(Vector3::zero(), Vector3(2, 2, 2));
    // One box ends at x = 1 and the other starts there; the 2.01 case below leaves a gap of 0.01.
    EXPECT_TRUE(a.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));  // faces touch
    EXPECT_TRUE(a.Intersects(Bounds(Vector3(0.5f, 0.5f, 0.5f), Vector3(0.1f, 0.1f, 0.1f))));
    EXPECT_FALSE(a.Intersects(Bounds(Vector3(2.01f, 0, 0), Vector3(2, 2, 2))));
    EXPECT_FALSE(a.Intersects(Bounds(Vector3(0, 0, -5), Vector3(2, 2, 2))));
}

TEST(MathBounds, IntersectRay) {
    const Bounds b(Vector3(0, 0, 10), Vector3(2, 2, 2));
    float d = -1;
    EXPECT_TRUE(b.IntersectRay(Ray(Vector3::zero(), Vector3::forward()), d));
    EXPECT_FLOAT_EQ(d, 9.0f);
    // From inside, the reported distance is 0 and not the distance to the exit face.
    EXPECT_TRUE(b.IntersectRay(Ray(Vector3(0, 0, 10), Vector3::right()), d));
    EXPECT_EQ(d, 0.0f);                                                         // starts inside
    EXPECT_FALSE(b.IntersectRay(Ray(Vector3::zero(), Vector3::back())));        // box behind
    EXPECT_FALSE(b.IntersectRay(Ray(Vector3(2, 0, 0), Vector3::forward())));    // parallel, outside the slab
    EXPECT_TRUE(b.IntersectRay(Ray(Vector3(1, 0, 0), Vector3::forward()), d));  // grazing the face
    EXPECT_FLOAT_EQ(d, 9.0f);
    // The ray advances equally on x and z and needs 4 units of both to reach x = -1 and z = 9. The
    // direction is normalised, so the distance is 4 * sqrt(2), not 4.
    EXPECT_TRUE(b.IntersectRay(Ray(Vector3(-5, 0, 5), Vector3(1, 0, 1)), d));
    EXPECT_NEAR(d, 4.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(b.IntersectRay(Ray(Vector3(-5, 0, 5), Vector3(1, 0, -1))));
}

TEST(MathBounds, ClosestPointAndSqrDistance) {
    const Bounds b(Vector3::zero(), Vector3(2, 2, 2));
    // Clamping x, y and z separately to [-1, 1] gives the nearest point; a point inside comes back
    // unchanged.
    EXPECT_TRUE(b.ClosestPoint(Vector3(5, 0.5f, -3)).Equals(Vector3(1, 0.5f, -1)));
    EXPECT_TRUE(b.ClosestPoint(Vector3(0.2f, 0.3f, 0.4f)).Equals(Vector3(0.2f, 0.3f, 0.4f)));
    // The gaps to the faces are 4 - 1 = 3 on x and 5 - 1 = 4 on y.
    EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(4, 5, 0)), 9.0f + 16.0f);
    EXPECT_EQ(b.SqrDistance(Vector3(0.5f, 0, 0)), 0.0f);
}

TEST(MathRay, DirectionIsNormalised) {
    Ray r(Vector3(1, 0, 0), Vector3(0, 0, 5));
    EXPECT_TRUE(r.direction().Equals(Vector3::forward()));
    // Because the length 5 was normalised away, the parameter is a true distance: 3 means three
    // units.
    EXPECT_TRUE(r.GetPoint(3).Equals(Vector3(1, 0, 3)));
    r.SetDirection(Vector3(0, -2, 0));
    EXPECT_TRUE(r.direction().Equals(Vector3::down()));
    EXPECT_EQ(r.ToString(), "Origin: (1.00, 0.00, 0.00), Dir: (0.00, -1.00, 0.00)");
}

TEST(MathPlane, SidesDistancesAndRaycast) {
    const Plane ground(Vector3(0, 3, 0), Vector3(0, 2, 0));  // y = 2, facing up
    EXPECT_TRUE(ground.normal.Equals(Vector3::up()));
    // The signed distance is dot(normal, point) + distance, so a plane through y = 2 facing up
    // stores -2, and a point at y = 7 gives 7 - 2 = 5.
    EXPECT_FLOAT_EQ(ground.distance, -2.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 7, 1)), 5.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, -1, 1)), -3.0f);
    EXPECT_TRUE(ground.GetSide(Vector3(0, 3, 0)));
    EXPECT_FALSE(ground.GetSide(Vector3(0, 2, 0)));  // on the plane is not the positive side
    EXPECT_TRUE(ground.ClosestPointOnPlane(Vector3(4, 9, 4)).Equals(Vector3(4, 2, 4)));

    float enter = 0;
    // The ray falls at 45 degrees, so dropping 8 units takes a path of 8 * sqrt(2).
    EXPECT_TRUE(ground.Raycast(Ray(Vector3(0, 10, 0), Vector3(0, -1, 1)), enter));
    EXPECT_NEAR(enter, 8.0f * std::sqrt(2.0f), 1e-4f);
    // A miss still writes enter: the sign tells a plane behind the origin from a parallel ray,
    // which gives 0.
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 10, 0), Vector3::up()), enter));
    EXPECT_FLOAT_EQ(enter, -8.0f);  // behind the origin
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 10, 0), Vector3::right()), enter));
    EXPECT_EQ(enter, 0.0f);  // parallel

    // The winding of the points sets the facing: (0, 0, 1) cross (1, 0, 0) is (0, 1, 0). Swapping
    // the last two points would turn the normal down.
    const Plane byPoints(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    EXPECT_TRUE(VecNear(byPoints.normal, Vector3::up(), 1e-6f));
    EXPECT_TRUE(byPoints.flipped().normal.Equals(Vector3::down()));
}

}  // namespace
}  // namespace tessary
