/*
 * Lets a triangle mesh act as a collider by leaving its triangles in mesh space and bringing
 * queries to them. ComputeWorldShape stores the object's matrix and its inverse; rays and regions
 * go through the inverse, and results come back as world distances, normals and triangles.
 * CastWorldRay and ForEachPiece read these stored matrices without refreshing them, so
 * RefreshWorldShape has to run first.
 */
#include "platform/physics/MeshCollider.h"

#include <cmath>

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/SceneObject.h"

namespace tessary {
namespace {

// Determinant of the upper 3x3 part; its sign tells whether the matrix mirrors. Scale (-1, 1, 1)
// gives -1, while (-1, -1, 1) gives +1, which is only a half turn.
float Det3(const Matrix4x4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// The world box of a local box under `m`.
Bounds TransformBox(const Matrix4x4& m, const Bounds& local) {
    Bounds out;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose max or min for x, y and z: i = 5 takes max x, min y, max z.
        // All eight corners are needed because a rotation can make any of them the extreme one.
        const Vector3 corner(i & 1 ? local.max().x : local.min().x, i & 2 ? local.max().y : local.min().y,
                             i & 4 ? local.max().z : local.min().z);
        const Vector3 p = m.MultiplyPoint3x4(corner);
        if (first) {
            // The first corner replaces the default box, so that box's own position never widens
            // the result.
            out = Bounds(p, Vector3::zero());
            first = false;
        } else {
            out.Encapsulate(p);
        }
    }
    return out;
}

}  // namespace

void MeshCollider::Awake() {
    // A mesh assigned before waking wins over the MeshFilter's.
    if (mesh_) return;
    if (auto* filter = GetComponent<MeshFilter>(); filter && filter->sharedMeshPtr())
        SetSharedMesh(filter->sharedMeshPtr());
}

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // A null mesh drops the triangles as well; casts then miss and piece walks have nothing to
    // report.
    triangles_ = mesh_ ? physics::TriangleMeshShape::FromMesh(*mesh_) : nullptr;
    ShapeChanged();
}

void MeshCollider::ComputeWorldShape(const Matrix4x4& m) const {
    localToWorld_ = m;
    worldToLocal_ = m.inverse();
    shape_ = {};
    shape_.center = m.MultiplyPoint3x4(Vector3::zero());
    // Without triangles the box shrinks to a point at the object's position.
    worldBounds_ = triangles_ && triangles_->triangleCount() > 0 ? TransformBox(m, triangles_->bounds())
                                                                 : Bounds(shape_.center, Vector3::zero());
}

bool MeshCollider::CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool hitBackfaces,
                                physics::RayHitInfo& hit, int& triangle) const {
    if (!triangles_) return false;
    // In the mesh's own space the direction keeps world length units: t is the world distance.
    const Vector3 o = worldToLocal_.MultiplyPoint3x4(origin);
    // The direction is deliberately not normalized. Under a uniform scale of 2 a unit world
    // direction becomes 0.5 long here, so t = 10 covers 5 mesh units, which are 10 world units,
    // and maxDistance can be passed on as it is.
    const Vector3 d = worldToLocal_.MultiplyVector(dir);
    const bool mirrored = Det3(localToWorld_) < 0.0f;
    physics::RayHitInfo local;
    int t = -1;
    if (!triangles_->Raycast(o, d, maxDistance, hitBackfaces || mirrored, local, t)) return false;
    const auto& tri = triangles_->Triangle(t);
    const auto& v = triangles_->vertices();
    const Vector3 localNormal = Vector3::Cross(v[static_cast<std::size_t>(tri[1])] - v[static_cast<std::size_t>(tri[0])],
                                               v[static_cast<std::size_t>(tri[2])] - v[static_cast<std::size_t>(tri[0])]);
    // Normals follow the inverse transpose; the front face is where the world normal faces.
    const Matrix4x4& w = worldToLocal_;
    // Multiplies by the transpose of the inverse, reading w by columns. Under scale (2, 1, 1) the
    // normal (1, 1, 0) becomes (0.5, 1, 0) and stays perpendicular to the stretched face.
    Vector3 n(w(0, 0) * localNormal.x + w(1, 0) * localNormal.y + w(2, 0) * localNormal.z,
              w(0, 1) * localNormal.x + w(1, 1) * localNormal.y + w(2, 1) * localNormal.z,
              w(0, 2) * localNormal.x + w(1, 2) * localNormal.y + w(2, 2) * localNormal.z);
    if (mirrored) n = -n;
    n = n.normalized();
    const bool front = Vector3::Dot(n, dir) < 0.0f;
    if (!front && !hitBackfaces) {
        // Only a mirrored mesh is cast two-sided here: look again past this back face.
        if (!mirrored) return false;
        // The small extra step keeps the new cast from finding the same triangle again. With this
        // face at 2 and the next hit at 5, the inner cast starts at 2.0001 and reports 2.9999;
        // adding skip gives 5 again.
        const float skip = local.distance + 1e-4f;
        if (!CastWorldRay(origin + dir * skip, dir, maxDistance - skip, hitBackfaces, hit, triangle)) return false;
        hit.distance += skip;
        return true;
    }
    hit.distance = local.distance;
    // A hit on a back face reports the normal turned round, towards the side the ray came from.
    hit.normal = front ? n : -n;
    triangle = triangles_->SourceIndex(t);
    return true;
}

bool MeshCollider::ForEachPiece(const Bounds& region, bool (*fn)(const physics::ConvexShape&, void*),
                                void* ctx) const {
    // True means the walk was not stopped, which overlap tests read as no contact.
    if (!triangles_) return true;
    // Boxing the region again in mesh space can enlarge it under rotation, so the walk may offer
    // triangles outside the real region; the world box test below drops those.
    const Bounds localRegion = TransformBox(worldToLocal_, region);
    const auto& v = triangles_->vertices();
    return triangles_->ForEachInBox(localRegion, [&](int t) {
        const auto& tri = triangles_->Triangle(t);
        physics::ConvexShape piece;
        piece.kind = physics::ConvexShape::Kind::Triangle;
        piece.a = localToWorld_.MultiplyPoint3x4(v[static_cast<std::size_t>(tri[0])]);
        piece.b = localToWorld_.MultiplyPoint3x4(v[static_cast<std::size_t>(tri[1])]);
        piece.c = localToWorld_.MultiplyPoint3x4(v[static_cast<std::size_t>(tri[2])]);
        if (!piece.WorldBounds().Intersects(region)) return true;
        return fn(piece, ctx);
    });
}

void MeshCollider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    if (!triangles_) return;
    // The stored matrices may be older than the object's current one, so they are refreshed before
    // use.
    RefreshWorldShape();
    // Indices are shifted past the vertices already in the list: with 8 present, mesh index 2
    // becomes 10.
    const int base = static_cast<int>(vertices.size());
    for (const Vector3& p : triangles_->vertices()) vertices.push_back(localToWorld_.MultiplyPoint3x4(p));
    const bool mirrored = Det3(localToWorld_) < 0.0f;
    for (int t = 0; t < triangles_->triangleCount(); ++t) {
        const auto& tri = triangles_->Triangle(t);
        indices.push_back(base + tri[0]);
        // Mirroring reverses the winding, so two corners are swapped to keep triangles clockwise
        // from outside.
        indices.push_back(base + (mirrored ? tri[2] : tri[1]));
        indices.push_back(base + (mirrored ? tri[1] : tri[2]));
    }
}

void MeshCollider::Reflect(ClassBuilder<MeshCollider>& c) {
    c.Doc("A collider made of a mesh's exact triangles (the MeshFilter's mesh unless one is assigned).");
    c.Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::SetSharedMesh)
        .Usage(kUsageScript | kUsageClone)
        .Doc("assign again after editing the mesh");
}

}  // namespace tessary
