#pragma once
// Exact geometric queries on world-space shapes: ray casts against spheres, oriented boxes,
// capsules and triangles, and a boolean overlap test between any two convex shapes (GJK on their
// support functions), which the trigger pass uses for every pair of collider kinds (a mesh is
// tested one triangle at a time).
//
// A ray whose origin is inside a solid shape does not hit it (it only reports surfaces it enters).
#include <array>

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"

namespace tessary::physics {

struct RayHitInfo {
    float distance = 0.0f;
    Vector3 normal;
};

// A convex shape in world space. Sphere: center + radius. Box: center, unit axes, half sizes.
// Capsule: segment a-b + radius. Triangle: a, b, c.
struct ConvexShape {
    enum class Kind { Sphere, Box, Capsule, Triangle };
    Kind kind = Kind::Sphere;
    Vector3 center;
    std::array<Vector3, 3> axes{Vector3::right(), Vector3::up(), Vector3::forward()};
    Vector3 half;
    float radius = 0.0f;
    Vector3 a, b, c;

    // The point of the shape farthest along `direction`.
    Vector3 Support(const Vector3& direction) const;
    Bounds WorldBounds() const;
};

// Each returns true with the entry distance (0 <= distance <= maxDistance) and the outward normal.
bool RaySphere(const Vector3& origin, const Vector3& dir, float maxDistance, const Vector3& center, float radius,
               RayHitInfo& hit);
bool RayBox(const Vector3& origin, const Vector3& dir, float maxDistance, const ConvexShape& box, RayHitInfo& hit);
bool RayCapsule(const Vector3& origin, const Vector3& dir, float maxDistance, const Vector3& a, const Vector3& b,
                float radius, RayHitInfo& hit);
// Front faces only unless twoSided; the front face is the one from which a, b, c run clockwise
// (normal Cross(b - a, c - a)); a back-face hit reports the normal facing the ray.
bool RayTriangle(const Vector3& origin, const Vector3& dir, float maxDistance, const Vector3& a, const Vector3& b,
                 const Vector3& c, bool twoSided, RayHitInfo& hit);
bool RayShape(const Vector3& origin, const Vector3& dir, float maxDistance, const ConvexShape& shape,
              RayHitInfo& hit);

// True when the two convex shapes share at least one point (touching counts).
bool Overlap(const ConvexShape& s1, const ConvexShape& s2);

}  // namespace tessary::physics
