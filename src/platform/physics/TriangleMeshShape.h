#pragma once
// The triangles of a mesh, in its own space, with a static bounding-volume hierarchy over them
// (median splits along the widest axis, up to 4 triangles a leaf) for ray casts and box queries.
// Built once from a mesh's vertices and first-to-last sub-mesh indices; index triples that name a
// missing vertex are left out.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "platform/physics/ShapeQueries.h"

namespace tessary {

class Mesh;

namespace physics {

class TriangleMeshShape {
public:
    static std::shared_ptr<const TriangleMeshShape> FromMesh(const Mesh& mesh);
    TriangleMeshShape(std::vector<Vector3> vertices, const std::vector<int>& indices);

    int triangleCount() const { return static_cast<int>(triangles_.size()); }
    const Bounds& bounds() const { return bounds_; }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Vertex indices of triangle t, and its number in the mesh's index list.
    const std::array<int, 3>& Triangle(int t) const { return triangles_[static_cast<std::size_t>(t)].v; }
    int SourceIndex(int t) const { return triangles_[static_cast<std::size_t>(t)].source; }

    // Nearest triangle along origin + dir * t for t in [0, maxDistance] (dir need not be unit; the
    // distance is in units of dir). Front faces only unless twoSided.
    bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, bool twoSided, RayHitInfo& hit,
                 int& triangle) const;
    // Calls fn(t) for each triangle whose box meets `box`; stops when fn returns false.
    template <class Fn>
    bool ForEachInBox(const Bounds& box, Fn&& fn) const;

private:
    struct Tri {
        std::array<int, 3> v;
        int source;
    };
    struct Node {
        Bounds box;
        int first = 0;  // leaf: first triangle; inner: right child (left is this + 1)
        int count = 0;  // triangles in a leaf, 0 for inner nodes
    };
    int Build(int first, int count);

    std::vector<Vector3> vertices_;
    std::vector<Tri> triangles_;
    std::vector<Node> nodes_;
    Bounds bounds_;
};

template <class Fn>
bool TriangleMeshShape::ForEachInBox(const Bounds& box, Fn&& fn) const {
    if (nodes_.empty()) return true;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
        if (!n.box.Intersects(box)) continue;
        if (n.count > 0) {
            for (int t = n.first; t < n.first + n.count; ++t)
                if (!fn(t)) return false;
        } else {
            const int self = static_cast<int>(&n - nodes_.data());
            stack[top++] = n.first;
            stack[top++] = self + 1;
        }
    }
    return true;
}

}  // namespace physics
}  // namespace tessary
