/*
 * Keeps a collider's world shape in step with its object's matrix, lazily. Setting changes only
 * mark the shape dirty; bounds, Raycast and OverlapColliders first call RefreshWorldShape, which
 * reruns the kind's ComputeWorldShape when needed. OnEnable and OnDisable enter and leave the
 * physics scene. Overlap tests compare cached boxes first, then whole convex shapes or single
 * pieces.
 */
#include "platform/physics/Collider.h"

#include <cmath>
#include <cstring>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Transform.h"

namespace tessary {

void Collider::OnEnable() { PhysicsScene::Attach(*this); }

void Collider::OnDisable() { PhysicsScene::Detach(*this); }

void Collider::SetIsTrigger(bool value) { isTrigger_ = value; }

void Collider::ShapeChanged() {
    shapeDirty_ = true;
    // Without a scene the dirty flag alone is enough: the next refresh recomputes.
    if (scene_) scene_->changed_ = true;
}

bool Collider::RefreshWorldShape() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    // The matrix is compared byte by byte, so 0 against -0 counts as a change and costs one
    // needless recompute.
    if (!shapeDirty_ && std::memcmp(&m, &cachedMatrix_, sizeof(Matrix4x4)) == 0) return false;
    cachedMatrix_ = m;
    shapeDirty_ = false;
    // Set whoever asked for the refresh, so a move first noticed by bounds() or Raycast is still
    // there for the scene to see.
    movedSinceTree_ = true;
    ComputeWorldShape(m);
    return true;
}

Bounds Collider::bounds() const {
    RefreshWorldShape();
    return worldBounds_;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // The negated test also refuses a NaN distance. A unit direction has squared length 1 and a
    // zero one 0, so 0.5 tells them apart.
    if (!(maxDistance >= 0.0f) || ray.direction().sqrMagnitude() < 0.5f) return false;
    RefreshWorldShape();
    physics::RayHitInfo info;
    int triangle = -1;
    if (!CastWorldRay(ray.origin(), ray.direction(), maxDistance, Physics::queriesHitBackfaces, info, triangle))
        return false;
    hit.point = ray.GetPoint(info.distance);
    hit.normal = info.normal;
    hit.distance = info.distance;
    hit.collider = this;
    hit.triangleIndex = triangle;
    return true;
}

bool Collider::ForEachPiece(const Bounds& /*region*/, bool (*fn)(const physics::ConvexShape&, void*),
                            void* ctx) const {
    return fn(shape_, ctx);
}

void Collider::AppendWorldTriangles(std::vector<Vector3>& /*vertices*/, std::vector<int>& /*indices*/) const {}

namespace {

struct PieceProbe {
    const Collider* other;
    const physics::ConvexShape* piece;
};

// Continue (true) while no piece of `other` overlaps `piece`.
bool NoOverlapWithPiece(const physics::ConvexShape& otherPiece, void* ctx) {
    return !physics::Overlap(*static_cast<PieceProbe*>(ctx)->piece, otherPiece);
}

bool NoOverlapWithCollider(const physics::ConvexShape& piece, void* ctx) {
    const Collider* other = static_cast<const Collider*>(ctx);
    PieceProbe probe{other, &piece};
    // A false from the inner walk is passed on and stops the outer walk too, so the first
    // overlapping pair ends the search.
    return other->ForEachPiece(piece.WorldBounds(), &NoOverlapWithPiece, &probe);
}

}  // namespace

bool OverlapColliders(const Collider& a, const Collider& b) {
    a.RefreshWorldShape();
    b.RefreshWorldShape();
    if (!a.cachedBounds().Intersects(b.cachedBounds())) return false;
    if (a.IsConvex() && b.IsConvex()) return physics::Overlap(a.worldShape(), b.worldShape());
    // ForEachPiece returns true when it ran to the end without an overlap, hence the negation. A
    // mesh without triangles offers no pieces and overlaps nothing.
    return !a.ForEachPiece(b.cachedBounds(), &NoOverlapWithCollider, const_cast<Collider*>(&b));
}

// ---- reflection
void Collider::Reflect(ClassBuilder<Collider>& c) {
    c.Doc("A volume that ray casts hit and triggers report; its layer is its object's layer.");
    c.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger).Usage(kUsageDefault)
        .Doc("a volume for enter/exit reports rather than a solid surface");
    c.Property("bounds", &Collider::bounds).Doc("world-space box around the collider");
    c.Method(
         "Raycast",
         +[](const Collider& self, const Ray& ray, float maxDistance) {
             RaycastHit hit;
             self.Raycast(ray, hit, maxDistance);
             return hit;
         })
        .Args({"ray", "maxDistance"})
        .Doc("this collider alone: the hit, or an empty hit (collider nil) on a miss");
}

}  // namespace tessary
