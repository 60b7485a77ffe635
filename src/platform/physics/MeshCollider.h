#pragma once
// MeshCollider: the exact triangles of a mesh as a collider surface. It takes the mesh assigned to
// sharedMesh, or else, when it awakes, the mesh of the object's MeshFilter. The triangles are read
// when the mesh is assigned (assign it again after editing the mesh). Ray casts hit front faces
// only unless Physics::queriesHitBackfaces is on; a trigger mesh overlaps what touches one of its
// triangles.
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/TriangleMeshShape.h"

namespace tessary {

class Mesh;

class MeshCollider : public Collider {
    TESSARY_COMPONENT(MeshCollider, Collider)

public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    const physics::TriangleMeshShape* shape() const { return triangles_.get(); }

    bool IsConvex() const override { return false; }
    bool CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool hitBackfaces,
                      physics::RayHitInfo& hit, int& triangle) const override;
    bool ForEachPiece(const Bounds& region, bool (*fn)(const physics::ConvexShape&, void*), void* ctx) const override;
    void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    static void Reflect(ClassBuilder<MeshCollider>& c);

protected:
    void Awake() override;
    void ComputeWorldShape(const Matrix4x4& m) const override;

private:
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<const physics::TriangleMeshShape> triangles_;
    mutable Matrix4x4 worldToLocal_;
    mutable Matrix4x4 localToWorld_;
};

}  // namespace tessary
