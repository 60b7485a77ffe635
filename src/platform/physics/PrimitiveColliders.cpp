/*
 * Turns the local dimensions of spheres, boxes and capsules into world shapes and casts rays
 * against them. Setters check and store a local value, then call ShapeChanged. ComputeWorldShape
 * applies the object's matrix and fills shape_ and worldBounds_, which CastWorldRay reads without
 * refreshing, so the shape must be brought up to date before a cast. Reflect exposes the same
 * getters and setters as properties.
 */
#include "platform/physics/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {
namespace {

// Column i is where the matrix sends local axis i; its length is the scale along that axis.
Vector3 Column(const Matrix4x4& m, int i) { return {m(0, i), m(1, i), m(2, i)}; }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- sphere
void SphereCollider::SetCenter(const Vector3& c) {
    // A non-finite value is dropped and the old one kept, since a NaN center would spread into the
    // world shape and its bounds.
    if (!Finite(c)) return;
    center_ = c;
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    // This check must come before the clamp: std::max(0.0f, NaN) yields 0, which would quietly
    // replace a good radius.
    if (!std::isfinite(r)) return;
    radius_ = std::max(0.0f, r);
    ShapeChanged();
}

// Radius 0.5 with column lengths 1, 3 and 2 gives a world radius of 1.5. Lengths carry no sign, so
// mirroring does not change the result.
void SphereCollider::ComputeWorldShape(const Matrix4x4& m) const {
    const float scale =
        std::max({Column(m, 0).magnitude(), Column(m, 1).magnitude(), Column(m, 2).magnitude()});
    shape_ = {};
    shape_.kind = physics::ConvexShape::Kind::Sphere;
    shape_.center = m.MultiplyPoint3x4(center_);
    shape_.radius = radius_ * scale;
    worldBounds_ = shape_.WorldBounds();
}

// The unnamed backface flag has no effect here: RaySphere reports no hit for a ray that starts
// inside.
bool SphereCollider::CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool,
                                  physics::RayHitInfo& hit, int& triangle) const {
    triangle = -1;
    return physics::RaySphere(origin, dir, maxDistance, shape_.center, shape_.radius, hit);
}

void SphereCollider::Reflect(ClassBuilder<SphereCollider>& c) {
    c.Doc("A sphere collider: center and radius in the object's local space.");
    // Registered with the setter rather than the field, so values set through the property get the
    // same checks.
    c.Property("center", &SphereCollider::center, &SphereCollider::SetCenter).Usage(kUsageDefault);
    c.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius).Usage(kUsageDefault).Doc("negative counts as 0");
}

// ---- box
void BoxCollider::SetCenter(const Vector3& c) {
    if (!Finite(c)) return;
    center_ = c;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& s) {
    if (!Finite(s)) return;
    size_ = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    ShapeChanged();
}

void BoxCollider::ComputeWorldShape(const Matrix4x4& m) const {
    static const Vector3 kBasis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    shape_ = {};
    shape_.kind = physics::ConvexShape::Kind::Box;
    shape_.center = m.MultiplyPoint3x4(center_);
    for (int i = 0; i < 3; ++i) {
        const Vector3 col = Column(m, i);
        const float len = col.magnitude();
        // A column of zero length has no direction to normalize, so the plain basis axis stands in
        // and the half size becomes 0. Otherwise size 2 with column length 3 gives a half size of
        // 3.
        shape_.axes[static_cast<std::size_t>(i)] = len > 0.0f ? col / len : kBasis[i];
        shape_.half[i] = size_[i] * 0.5f * len;
    }
    worldBounds_ = shape_.WorldBounds();
}

bool BoxCollider::CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool,
                               physics::RayHitInfo& hit, int& triangle) const {
    triangle = -1;
    return physics::RayBox(origin, dir, maxDistance, shape_, hit);
}

// Appends 8 corners and 12 triangles to what the vectors already hold.
void BoxCollider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    // This is called outside the ray path, so it refreshes the cached shape itself.
    RefreshWorldShape();
    // Indices are offset by the vertices already present: with 20 of them, corner 6 becomes index
    // 26.
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        Vector3 p = shape_.center;
        // Corner 6 is binary 110, so it lies at -x, +y, +z along the box's axes.
        for (int k = 0; k < 3; ++k)
            p += shape_.axes[static_cast<std::size_t>(k)] * (((i >> k) & 1) ? shape_.half[k] : -shape_.half[k]);
        vertices.push_back(p);
    }
    // Faces as corner quads (bit k of a corner index: +axis k); wound clockwise seen from outside.
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : kFaces) {
        // These references stay valid because nothing is added to vertices inside this loop.
        const Vector3& a = vertices[static_cast<std::size_t>(base + f[0])];
        const Vector3& b = vertices[static_cast<std::size_t>(base + f[1])];
        const Vector3& c = vertices[static_cast<std::size_t>(base + f[2])];
        const Vector3 faceCenter = (a + c) * 0.5f;
        // Mirrored scale reverses the handedness of the axes and with it the winding of the table.
        // Testing the normal against the direction from box center to face center gives the same
        // facing for both cases; the midpoint of a quad's diagonal is its center.
        const bool outward = Vector3::Dot(Vector3::Cross(b - a, c - a), faceCenter - shape_.center) >= 0.0f;
        const int q[4] = {f[0], f[1], f[2], f[3]};
        const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : order) {
            indices.push_back(base + q[t[0]]);
            // Swapping the last two corners reverses a triangle's winding without changing its
            // area or place.
            indices.push_back(base + (outward ? q[t[1]] : q[t[2]]));
            indices.push_back(base + (outward ? q[t[2]] : q[t[1]]));
        }
    }
}

void BoxCollider::Reflect(ClassBuilder<BoxCollider>& c) {
    c.Doc("A box collider: center and size in the object's local space.");
    c.Property("center", &BoxCollider::center, &BoxCollider::SetCenter).Usage(kUsageDefault);
    c.Property("size", &BoxCollider::size, &BoxCollider::SetSize).Usage(kUsageDefault);
}

// ---- capsule
void CapsuleCollider::SetCenter(const Vector3& c) {
    if (!Finite(c)) return;
    center_ = c;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    if (!std::isfinite(r)) return;
    radius_ = std::max(0.0f, r);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (!std::isfinite(h)) return;
    height_ = std::max(0.0f, h);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // An invalid axis is logged and the old one kept, because direction_ is used as a matrix
    // column index.
    if (axis < 0 || axis > 2) {
        Log::Error(Format("CapsuleCollider.direction must be 0, 1 or 2 (got {0})", axis));
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

void CapsuleCollider::ComputeWorldShape(const Matrix4x4& m) const {
    const Vector3 axisColumn = Column(m, direction_);
    const float axisScale = axisColumn.magnitude();
    float radiusScale = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (i != direction_) radiusScale = std::max(radiusScale, Column(m, i).magnitude());
    const float r = radius_ * radiusScale;
    // Height includes the caps, so the radius is taken off each half. Radius 0.5, height 2 and
    // scale (1, 3, 2) along y give r = 1 and a half length of 3 - 1 = 2. With y scale 0.5 the half
    // height 0.5 is below r, the segment shrinks to a point and the capsule becomes a sphere.
    const float halfLength = std::max(height_ * 0.5f * axisScale, r) - r;
    const Vector3 axis = axisScale > 0.0f ? axisColumn / axisScale : Vector3::up();
    const Vector3 c = m.MultiplyPoint3x4(center_);
    shape_ = {};
    shape_.kind = physics::ConvexShape::Kind::Capsule;
    shape_.center = c;
    shape_.radius = r;
    shape_.a = c - axis * halfLength;
    shape_.b = c + axis * halfLength;
    worldBounds_ = shape_.WorldBounds();
}

bool CapsuleCollider::CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool,
                                   physics::RayHitInfo& hit, int& triangle) const {
    triangle = -1;
    return physics::RayCapsule(origin, dir, maxDistance, shape_.a, shape_.b, shape_.radius, hit);
}

void CapsuleCollider::Reflect(ClassBuilder<CapsuleCollider>& c) {
    c.Doc("A capsule collider: a segment along one local axis swept by a radius.");
    c.Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter).Usage(kUsageDefault);
    c.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius).Usage(kUsageDefault);
    c.Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight).Usage(kUsageDefault).Doc("total length with the caps");
    c.Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection).Usage(kUsageDefault).Doc("0 x, 1 y, 2 z");
}

}  // namespace tessary
