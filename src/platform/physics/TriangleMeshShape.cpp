/*
 * Sorts a triangle list into a tree of bounding boxes and casts rays through it. The constructor
 * drops unusable index triples, then Build reorders triangles_ in place so that a leaf is a
 * contiguous run of it, and stores the nodes parent first in one flat array. Raycast walks that
 * array with a small stack and shortens the ray at each hit. Triangle numbers are therefore
 * positions in the reordered list, and the mesh's own numbering survives in each entry's source.
 */
#include "platform/physics/TriangleMeshShape.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"

namespace tessary::physics {
namespace {
constexpr int kLeafSize = 4;
}

std::shared_ptr<const TriangleMeshShape> TriangleMeshShape::FromMesh(const Mesh& mesh) {
    std::vector<int> indices;
    // Source numbers run on across sub-meshes: if the first holds 10 triangles, the second starts
    // at 10.
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<int> sub = mesh.GetTriangles(s);
        indices.insert(indices.end(), sub.begin(), sub.end());
    }
    return std::make_shared<const TriangleMeshShape>(mesh.vertices(), indices);
}

TriangleMeshShape::TriangleMeshShape(std::vector<Vector3> vertices, const std::vector<int>& indices)
    : vertices_(std::move(vertices)) {
    const int n = static_cast<int>(vertices_.size());
    // One or two leftover indices at the end are ignored. A skipped triple still uses up its
    // number: if triple 1 is bad, the others keep 0 and 2.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        triangles_.push_back({{a, b, c}, static_cast<int>(i / 3)});
    }
    if (!triangles_.empty()) {
        // Leaves hold at least one triangle, so a binary tree over n triangles has fewer than 2n
        // nodes.
        nodes_.reserve(triangles_.size() * 2);
        Build(0, static_cast<int>(triangles_.size()));
        bounds_ = nodes_[0].box;
    }
}

// Appends the node for triangles [first, first + count), then its subtrees, and returns its index.
// The node is addressed by index since the recursion appends to the same vector.
int TriangleMeshShape::Build(int first, int count) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    Vector3 lo = Vector3::positiveInfinity(), hi = Vector3::negativeInfinity();
    Vector3 clo = lo, chi = hi;
    for (int t = first; t < first + count; ++t) {
        const Tri& tri = triangles_[static_cast<std::size_t>(t)];
        Vector3 centroid;
        for (int k = 0; k < 3; ++k) {
            const Vector3& v = vertices_[static_cast<std::size_t>(tri.v[static_cast<std::size_t>(k)])];
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
            centroid += v / 3.0f;
        }
        clo = Vector3::Min(clo, centroid);
        chi = Vector3::Max(chi, centroid);
    }
    nodes_[static_cast<std::size_t>(index)].box.SetMinMax(lo, hi);
    if (count <= kLeafSize) {
        nodes_[static_cast<std::size_t>(index)].first = first;
        nodes_[static_cast<std::size_t>(index)].count = count;
        return index;
    }
    const Vector3 extent = chi - clo;
    // Measured on centroids, not on the box, so one long triangle cannot pick the axis alone. Ties
    // go to the earlier axis.
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    // Splitting by count (5 gives 2 and 3) halves the range even when centroids coincide, which
    // keeps the tree shallow enough for the fixed stacks.
    const int mid = first + count / 2;
    // The sum is three times the centroid, which sorts the same without dividing.
    auto centroidOf = [&](const Tri& t) {
        return vertices_[static_cast<std::size_t>(t.v[0])][axis] + vertices_[static_cast<std::size_t>(t.v[1])][axis] +
               vertices_[static_cast<std::size_t>(t.v[2])][axis];
    };
    std::nth_element(triangles_.begin() + first, triangles_.begin() + mid, triangles_.begin() + first + count,
                     [&](const Tri& x, const Tri& y) { return centroidOf(x) < centroidOf(y); });
    // The left half must be built first: its root then lands at index + 1, which the traversals
    // assume instead of storing it.
    Build(first, mid - first);
    const int right = Build(mid, first + count - mid);
    nodes_[static_cast<std::size_t>(index)].first = right;
    nodes_[static_cast<std::size_t>(index)].count = 0;
    return index;
}

bool TriangleMeshShape::Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, bool twoSided,
                                RayHitInfo& hit, int& triangle) const {
    if (nodes_.empty()) return false;
    // A zero component gives an infinity. With the origin strictly between the two planes, that
    // slab spans minus to plus infinity and does not narrow the range.
    const Vector3 inv(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    bool found = false;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const int id = stack[--top];
        const Node& n = nodes_[static_cast<std::size_t>(id)];
        // Slab test against the node's box, limited to the nearest hit so far.
        float t0 = 0.0f, t1 = maxDistance;
        const Vector3 lo = n.box.min(), hi = n.box.max();
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            float a = (lo[i] - origin[i]) * inv[i], b = (hi[i] - origin[i]) * inv[i];
            // A negative direction meets the far plane first: origin 5, direction -1, slab 1 to 3
            // gives 4 and 2, swapped to 2 and 4.
            if (a > b) std::swap(a, b);
            if (a > t0) t0 = a;
            if (b < t1) t1 = b;
            miss = t0 > t1;
        }
        if (miss) continue;
        if (n.count > 0) {
            for (int t = n.first; t < n.first + n.count; ++t) {
                const Tri& tri = triangles_[static_cast<std::size_t>(t)];
                RayHitInfo h;
                // Testing against the shortened maxDistance means an accepted hit is never farther
                // than the last one. The outputs are written only on a hit, so they stay untouched
                // when the result is false.
                if (RayTriangle(origin, dir, maxDistance, vertices_[static_cast<std::size_t>(tri.v[0])],
                                vertices_[static_cast<std::size_t>(tri.v[1])],
                                vertices_[static_cast<std::size_t>(tri.v[2])], twoSided, h)) {
                    maxDistance = h.distance;
                    hit = h;
                    triangle = t;
                    found = true;
                }
            }
        } else if (top + 2 <= 64) {
            stack[top++] = n.first;
            // Pushed last, so the left child is visited next.
            stack[top++] = id + 1;
        }
    }
    return found;
}

}  // namespace tessary::physics
