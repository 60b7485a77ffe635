#pragma once
// Collider: a volume that ray casts hit and triggers report. The kinds (SphereCollider,
// BoxCollider, CapsuleCollider, MeshCollider) give its shape in the object's local space; the
// object's world matrix places it. While enabled and active in the hierarchy a collider is in its
// world's physics scene (PhysicsScene.h); its layer is its object's layer.
//
// A trigger collider (isTrigger) is a volume for enter/exit reports; ray casts hit triggers only
// while Physics::queriesHitTriggers is on (the default).
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/ShapeQueries.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class PhysicsScene;

class Collider : public Behaviour {
    TESSARY_COMPONENT(Collider, Behaviour)

public:
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    // World-space box around the collider.
    Bounds bounds() const;
    // This collider alone; false (and `hit` left alone) on a miss.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // ---- for the physics scene and the navigation baker
    // Recomputes the world shape when the matrix or a setting changed; true when it changed.
    bool RefreshWorldShape() const;
    const Bounds& cachedBounds() const { return worldBounds_; }
    // Ray in world space (unit direction); fills distance, normal and triangle index.
    virtual bool CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool hitBackfaces,
                              physics::RayHitInfo& hit, int& triangle) const = 0;
    // Convex kinds: the world shape (meaningful after RefreshWorldShape).
    virtual bool IsConvex() const { return true; }
    const physics::ConvexShape& worldShape() const { return shape_; }
    // Mesh kinds: calls fn(triangle) for every world triangle whose box meets `region`; fn returns
    // false to stop. Convex kinds call it once with their own shape.
    virtual bool ForEachPiece(const Bounds& region, bool (*fn)(const physics::ConvexShape&, void*), void* ctx) const;
    // Appends the collider's surface as world triangles (clockwise seen from outside).
    virtual void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const;

    static void Reflect(ClassBuilder<Collider>& c);

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;
    // A setting that changes the shape.
    void ShapeChanged();
    // Fills shape_ (convex kinds) and worldBounds_ from the object's world matrix.
    virtual void ComputeWorldShape(const Matrix4x4& localToWorld) const = 0;

    mutable physics::ConvexShape shape_;
    mutable Bounds worldBounds_;

private:
    friend class PhysicsScene;
    bool isTrigger_ = false;
    mutable bool shapeDirty_ = true;
    mutable bool movedSinceTree_ = false;  // recomputed since the scene's tree last saw it
    mutable Matrix4x4 cachedMatrix_;
    PhysicsScene* scene_ = nullptr;
    int proxy_ = -1;
    int slot_ = -1;
};

bool OverlapColliders(const Collider& a, const Collider& b);

}  // namespace tessary
