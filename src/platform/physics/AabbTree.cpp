/*
 * Keeps boxes in a balanced binary tree whose leaves are the inserted proxies and whose inner
 * nodes enclose their two children. Insert and Move store an enlarged box and link the leaf beside
 * a cheap sibling; Remove unlinks it and recycles its node. Each change of links is followed,
 * where ancestors are affected, by Refit, which climbs to the root, rotating through Balance and
 * recomputing heights and boxes. Nodes refer to each other by index into nodes_, as the vector may
 * move when it grows.
 */
#include "platform/physics/AabbTree.h"

#include <algorithm>
#include <cassert>

namespace tessary::physics {
namespace {

// Added to the extents on each axis, so that small movements stay inside the stored box and need
// no change to the tree.
constexpr float kFatMargin = 0.1f;

float Area(const Bounds& b) {
    const Vector3 s = b.size();
    return 2.0f * (s.x * s.y + s.y * s.z + s.z * s.x);
}

Bounds Union(const Bounds& a, const Bounds& b) {
    Bounds u;
    u.SetMinMax(Vector3::Min(a.min(), b.min()), Vector3::Max(a.max(), b.max()));
    return u;
}

bool ContainsBox(const Bounds& outer, const Bounds& inner) {
    const Vector3 olo = outer.min(), ohi = outer.max(), ilo = inner.min(), ihi = inner.max();
    return olo.x <= ilo.x && olo.y <= ilo.y && olo.z <= ilo.z && ohi.x >= ihi.x && ohi.y >= ihi.y &&
           ohi.z >= ihi.z;
}

}  // namespace

// Reuses the most recently freed slot, reset to a default node, before growing the vector. Growth
// invalidates Node references, so callers take theirs after this call.
int AabbTree::Allocate() {
    if (!free_.empty()) {
        const int id = free_.back();
        free_.pop_back();
        nodes_[static_cast<std::size_t>(id)] = Node{};
        return id;
    }
    nodes_.emplace_back();
    return static_cast<int>(nodes_.size()) - 1;
}

// The slot stays in nodes_, so other indices remain valid; height -1 marks it as free. The id may
// be handed out again by a later Allocate.
void AabbTree::Free(int node) {
    nodes_[static_cast<std::size_t>(node)].height = -1;
    free_.push_back(node);
}

int AabbTree::Insert(const Bounds& box, std::uint32_t payload) {
    const int leaf = Allocate();
    Node& n = nodes_[static_cast<std::size_t>(leaf)];
    n.box = box;
    n.box.extents += Vector3(kFatMargin, kFatMargin, kFatMargin);
    n.payload = payload;
    n.height = 0;
    InsertLeaf(leaf);
    ++leaves_;
    return leaf;
}

// Unlinking comes first because it still reads the node's parent. The proxy id must not be used
// afterwards.
void AabbTree::Remove(int proxy) {
    RemoveLeaf(proxy);
    Free(proxy);
    --leaves_;
}

// Returns true only when the tree changed. A box with extents 0.5 is stored with 0.6: a shift of
// 0.05 still fits and returns false, a shift of 0.2 reaches 0.7 and the leaf is reinserted. The
// proxy id and payload stay the same.
bool AabbTree::Move(int proxy, const Bounds& box) {
    Node& n = nodes_[static_cast<std::size_t>(proxy)];
    if (ContainsBox(n.box, box)) return false;
    RemoveLeaf(proxy);
    nodes_[static_cast<std::size_t>(proxy)].box = box;
    nodes_[static_cast<std::size_t>(proxy)].box.extents += Vector3(kFatMargin, kFatMargin, kFatMargin);
    InsertLeaf(proxy);
    return true;
}

void AabbTree::InsertLeaf(int leaf) {
    if (root_ == kNull) {
        root_ = leaf;
        nodes_[static_cast<std::size_t>(leaf)].parent = kNull;
        return;
    }
    const Bounds leafBox = nodes_[static_cast<std::size_t>(leaf)].box;
    // Descend towards the sibling whose union with the leaf costs least (surface area heuristic).
    int index = root_;
    while (!nodes_[static_cast<std::size_t>(index)].leaf()) {
        const Node& n = nodes_[static_cast<std::size_t>(index)];
        const float area = Area(n.box);
        const float combined = Area(Union(n.box, leafBox));
        // Cost of pairing the leaf with this whole subtree, against going down, where this node
        // must grow anyway and passes that growth on as inherit. With area 10 and combined 12,
        // stopping costs 24 and inherit is 4; a leaf child whose union has area 8 costs 12, so the
        // search goes down.
        const float cost = 2.0f * combined;
        const float inherit = 2.0f * (combined - area);
        auto childCost = [&](int child) {
            const Node& c = nodes_[static_cast<std::size_t>(child)];
            const Bounds u = Union(leafBox, c.box);
            return c.leaf() ? Area(u) + inherit : (Area(u) - Area(c.box)) + inherit;
        };
        const float costLeft = childCost(n.left), costRight = childCost(n.right);
        if (cost < costLeft && cost < costRight) break;
        index = costLeft < costRight ? n.left : n.right;
    }
    const int sibling = index;
    const int oldParent = nodes_[static_cast<std::size_t>(sibling)].parent;
    // The sibling keeps its own subtree: a new inner node takes its place and holds the sibling
    // and the leaf as children.
    const int newParent = Allocate();
    {
        Node& p = nodes_[static_cast<std::size_t>(newParent)];
        p.parent = oldParent;
        p.box = Union(leafBox, nodes_[static_cast<std::size_t>(sibling)].box);
        p.height = nodes_[static_cast<std::size_t>(sibling)].height + 1;
        p.left = sibling;
        p.right = leaf;
    }
    if (oldParent != kNull) {
        Node& op = nodes_[static_cast<std::size_t>(oldParent)];
        (op.left == sibling ? op.left : op.right) = newParent;
    } else {
        root_ = newParent;
    }
    nodes_[static_cast<std::size_t>(sibling)].parent = newParent;
    nodes_[static_cast<std::size_t>(leaf)].parent = newParent;
    Refit(newParent);
}

// Leaves the leaf's own node allocated, which lets Move insert it again under the same id. The
// parent would be left with one child, so it is freed and the sibling takes its place.
void AabbTree::RemoveLeaf(int leaf) {
    if (leaf == root_) {
        root_ = kNull;
        return;
    }
    const int parent = nodes_[static_cast<std::size_t>(leaf)].parent;
    const Node& p = nodes_[static_cast<std::size_t>(parent)];
    const int grand = p.parent;
    const int sibling = p.left == leaf ? p.right : p.left;
    if (grand != kNull) {
        Node& g = nodes_[static_cast<std::size_t>(grand)];
        (g.left == parent ? g.left : g.right) = sibling;
        nodes_[static_cast<std::size_t>(sibling)].parent = grand;
        Free(parent);
        Refit(grand);
    } else {
        // The sibling's subtree is unchanged and nothing lies above it, so no refit is needed.
        root_ = sibling;
        nodes_[static_cast<std::size_t>(sibling)].parent = kNull;
        Free(parent);
    }
}

void AabbTree::Refit(int from) {
    int index = from;
    while (index != kNull) {
        // Balance compares the heights of the children, which are already up to date on the way
        // up. It may put another node in this place, so the climb goes on from the index it
        // returns.
        index = Balance(index);
        Node& n = nodes_[static_cast<std::size_t>(index)];
        const Node& l = nodes_[static_cast<std::size_t>(n.left)];
        const Node& r = nodes_[static_cast<std::size_t>(n.right)];
        n.height = 1 + std::max(l.height, r.height);
        n.box = Union(l.box, r.box);
        index = n.parent;
    }
}

// One AVL rotation at `a` when its children's heights differ by more than one; returns the node
// now in a's place.
int AabbTree::Balance(int ia) {
    Node& a = nodes_[static_cast<std::size_t>(ia)];
    if (a.leaf() || a.height < 2) return ia;
    const int ib = a.left, ic = a.right;
    const int balance = nodes_[static_cast<std::size_t>(ic)].height - nodes_[static_cast<std::size_t>(ib)].height;
    if (balance >= -1 && balance <= 1) return ia;
    // Lift the taller child (up) into a's place; a becomes its child.
    const int iUp = balance > 1 ? ic : ib;
    const int iStay = balance > 1 ? ib : ic;
    Node& up = nodes_[static_cast<std::size_t>(iUp)];
    // Both grandchildren exist: the taller child is at least two higher than a sibling of height 0
    // or more, so it is not a leaf.
    const int iF = up.left, iG = up.right;
    Node& f = nodes_[static_cast<std::size_t>(iF)];
    Node& g = nodes_[static_cast<std::size_t>(iG)];
    up.left = ia;
    up.parent = a.parent;
    a.parent = iUp;
    if (up.parent != kNull) {
        Node& pp = nodes_[static_cast<std::size_t>(up.parent)];
        (pp.left == ia ? pp.left : pp.right) = iUp;
    } else {
        root_ = iUp;
    }
    const Node& stay = nodes_[static_cast<std::size_t>(iStay)];
    // The taller grandchild stays under up; the other moves under a beside `stay`.
    const bool fTaller = f.height > g.height;
    const int iKeep = fTaller ? iF : iG;
    const int iMove = fTaller ? iG : iF;
    Node& keep = nodes_[static_cast<std::size_t>(iKeep)];
    Node& move = nodes_[static_cast<std::size_t>(iMove)];
    up.right = iKeep;
    a.left = iStay;
    a.right = iMove;
    move.parent = ia;
    // a is recomputed before up, whose box and height include it. With stay at height 0, keep 1
    // and move 0, a gets height 1 and up 2, where the subtree stood 3 high before.
    a.box = Union(stay.box, move.box);
    a.height = 1 + std::max(stay.height, move.height);
    up.box = Union(a.box, keep.box);
    up.height = 1 + std::max(a.height, keep.height);
    return iUp;
}

}  // namespace tessary::physics
