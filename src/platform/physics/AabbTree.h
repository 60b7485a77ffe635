#pragma once
// A dynamic bounding-volume tree: leaves hold enlarged ("fat") boxes around the colliders, inner
// nodes the union of their children; insertion picks the sibling that grows the total surface
// least and rotations keep the tree height-balanced, so a ray or box query visits O(log n) nodes
// for a spread-out scene. A leaf moves only when its collider leaves the fat box.
#include <cstdint>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"

namespace tessary::physics {

class AabbTree {
public:
    static constexpr int kNull = -1;

    // Returns the proxy id; `payload` is handed back by the queries.
    int Insert(const Bounds& box, std::uint32_t payload);
    void Remove(int proxy);
    // Re-inserts when `box` is no longer inside the proxy's fat box; true when it moved.
    bool Move(int proxy, const Bounds& box);
    std::uint32_t Payload(int proxy) const { return nodes_[static_cast<std::size_t>(proxy)].payload; }
    const Bounds& FatBounds(int proxy) const { return nodes_[static_cast<std::size_t>(proxy)].box; }
    int height() const { return root_ == kNull ? 0 : nodes_[static_cast<std::size_t>(root_)].height; }
    int leafCount() const { return leaves_; }

    // Calls visit(payload) for every leaf whose box the ray segment [0, maxDistance] meets. visit
    // returns the new maxDistance (the nearest hit so far shortens the search; return the value
    // unchanged to see every leaf).
    template <class Visit>
    void RayQuery(const Vector3& origin, const Vector3& dir, float maxDistance, Visit&& visit) const;
    // Calls visit(payload) for every leaf whose box overlaps `box`.
    template <class Visit>
    void BoxQuery(const Bounds& box, Visit&& visit) const;

private:
    struct Node {
        Bounds box;
        int parent = kNull;
        int left = kNull;
        int right = kNull;
        int height = 0;  // leaf 0, free -1
        std::uint32_t payload = 0;
        bool leaf() const { return left == kNull; }
    };
    int Allocate();
    void Free(int node);
    void InsertLeaf(int leaf);
    void RemoveLeaf(int leaf);
    int Balance(int a);
    void Refit(int from);
    static bool RayHitsBox(const Vector3& origin, const Vector3& inv, float maxDistance, const Bounds& box);

    std::vector<Node> nodes_;
    std::vector<int> free_;
    mutable std::vector<int> stack_;
    int root_ = kNull;
    int leaves_ = 0;
};

inline bool AabbTree::RayHitsBox(const Vector3& origin, const Vector3& inv, float maxDistance, const Bounds& box) {
    float t0 = 0.0f, t1 = maxDistance;
    const Vector3 lo = box.min(), hi = box.max();
    for (int i = 0; i < 3; ++i) {
        float a = (lo[i] - origin[i]) * inv[i];
        float b = (hi[i] - origin[i]) * inv[i];
        if (a > b) std::swap(a, b);
        // NaN (0 * inf on a face) keeps the current bounds, so rays along a face still count.
        if (a > t0) t0 = a;
        if (b < t1) t1 = b;
        if (t0 > t1) return false;
    }
    return true;
}

template <class Visit>
void AabbTree::RayQuery(const Vector3& origin, const Vector3& dir, float maxDistance, Visit&& visit) const {
    if (root_ == kNull) return;
    const Vector3 inv(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    std::vector<int>& stack = stack_;
    const std::size_t base = stack.size();  // re-entrant: a visit may query again
    stack.push_back(root_);
    while (stack.size() > base) {
        const int id = stack.back();
        stack.pop_back();
        const Node& n = nodes_[static_cast<std::size_t>(id)];
        if (!RayHitsBox(origin, inv, maxDistance, n.box)) continue;
        if (n.leaf()) {
            maxDistance = visit(n.payload, maxDistance);
        } else {
            stack.push_back(n.left);
            stack.push_back(n.right);
        }
    }
}

template <class Visit>
void AabbTree::BoxQuery(const Bounds& box, Visit&& visit) const {
    if (root_ == kNull) return;
    std::vector<int>& stack = stack_;
    const std::size_t base = stack.size();
    stack.push_back(root_);
    while (stack.size() > base) {
        const int id = stack.back();
        stack.pop_back();
        const Node& n = nodes_[static_cast<std::size_t>(id)];
        if (!n.box.Intersects(box)) continue;
        if (n.leaf()) {
            visit(n.payload);
        } else {
            stack.push_back(n.left);
            stack.push_back(n.right);
        }
    }
}

}  // namespace tessary::physics
