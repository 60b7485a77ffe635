#include "worldmap/hex/HexPathSearch.h"

#include <algorithm>
#include <cmath>

#include "worldmap/hex/HexCell.h"

namespace tessary {
namespace {

// Cost of a step between two cells over offset columns and rows.
float StepCost(const HexCell& a, const HexCell& b) {
    return static_cast<float>(std::abs(a.x - b.x) + std::abs(a.z - b.z)) * 0.5f;
}

float Estimate(const HexCell& c, const HexCell& goal) {
    return static_cast<float>(std::abs(goal.x - c.x)) + 0.5f * static_cast<float>(std::abs(goal.z - c.z));
}

}  // namespace

void HexPathSearch::Begin(const std::vector<HexCell*>& cells, int width, HexCell* from, HexCell* to,
                          int maxSearch) {
    cells_ = cells;
    width_ = width;
    maxSearch_ = maxSearch;
    searchTime_ = 0;
    expansions_ = 0;
    nextOrder_ = 0;
    path_.clear();
    heap_.clear();
    // Nodes of earlier searches are reset when first touched (their stamp is old); a new size or a
    // wrapped stamp resets them all here.
    if (nodes_.size() != cells_.size() || ++stamp_ == 0) {
        nodes_.assign(cells_.size(), Node{});
        stamp_ = 1;
    }
    for (HexCell* c : cells_) {
        if (!c) continue;
        c->PathParent = Handle<HexCell>();
        c->G = c->H = c->F = 0.0f;
    }
    auto indexOf = [&](HexCell* c) {
        if (!c || c->i < 0 || static_cast<std::size_t>(c->i) >= cells_.size() || cells_[c->i] != c) return -1;
        return c->i;
    };
    from_ = indexOf(from);
    to_ = indexOf(to);
    finished_ = false;
    if (from_ >= 0) {
        Node& start = Touch(from_);
        start.order = nextOrder_++;
        start.heapPos = 0;
        heap_.push_back(from_);
    }
}

int HexPathSearch::LayoutNeighbor(int index, int d) const {
    if (width_ <= 0) return -1;
    const int x = index % width_, z = index / width_;
    const int shift = z & 1;  // odd rows sit half a cell to the right
    static constexpr int kDz[6] = {1, 0, -1, -1, 0, 1};
    const int dx[6] = {shift, 1, shift, shift - 1, -1, shift - 1};
    const int nx = x + dx[d], nz = z + kDz[d];
    if (nx < 0 || nx >= width_ || nz < 0) return -1;
    const long long s = static_cast<long long>(nz) * width_ + nx;
    return s < static_cast<long long>(cells_.size()) ? static_cast<int>(s) : -1;
}

bool HexPathSearch::Less(int a, int b) const {
    const Node& na = nodes_[a];
    const Node& nb = nodes_[b];
    return na.f < nb.f || (na.f == nb.f && na.order < nb.order);
}

void HexPathSearch::HeapUp(int pos) {
    const int item = heap_[pos];
    while (pos > 0) {
        const int parent = (pos - 1) / 2;
        if (!Less(item, heap_[parent])) break;
        heap_[pos] = heap_[parent];
        nodes_[heap_[pos]].heapPos = pos;
        pos = parent;
    }
    heap_[pos] = item;
    nodes_[item].heapPos = pos;
}

void HexPathSearch::HeapDown(int pos) {
    const int n = static_cast<int>(heap_.size());
    const int item = heap_[pos];
    for (;;) {
        int child = 2 * pos + 1;
        if (child >= n) break;
        if (child + 1 < n && Less(heap_[child + 1], heap_[child])) ++child;
        if (!Less(heap_[child], item)) break;
        heap_[pos] = heap_[child];
        nodes_[heap_[pos]].heapPos = pos;
        pos = child;
    }
    heap_[pos] = item;
    nodes_[item].heapPos = pos;
}

int HexPathSearch::PopMin() {
    const int top = heap_.front();
    nodes_[top].heapPos = -1;
    const int last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        heap_[0] = last;
        nodes_[last].heapPos = 0;
        HeapDown(0);
    }
    return top;
}

void HexPathSearch::WriteBack(int index) {
    HexCell* c = cells_[index];
    const Node& n = nodes_[index];
    c->G = n.g;
    c->H = n.h;
    c->F = n.f;
    c->PathParent = n.parent >= 0 ? Handle<HexCell>(cells_[n.parent]) : Handle<HexCell>();
}

void HexPathSearch::Open(int index, int parent) {
    Node& n = nodes_[index];
    n.parent = parent;
    n.g = StepCost(*cells_[index], *cells_[parent]) + nodes_[parent].g;
    n.h = Estimate(*cells_[index], *cells_[to_]);
    n.f = n.g + n.h;
    n.order = nextOrder_++;
    heap_.push_back(index);
    HeapUp(static_cast<int>(heap_.size()) - 1);
    WriteBack(index);
}

void HexPathSearch::BuildPath() {
    path_.clear();
    for (int k = to_; k >= 0; k = nodes_[k].parent) path_.push_back(cells_[k]);
    std::reverse(path_.begin(), path_.end());
}

HexPathSearch::State HexPathSearch::Step() {
    if (finished_) return State::NotFound;
    ++searchTime_;
    if (searchTime_ >= maxSearch_ || heap_.empty() || to_ < 0) {
        finished_ = true;
        return State::NotFound;
    }
    const int current = PopMin();
    ++expansions_;
    nodes_[current].closed = true;
    HexCell* cur = cells_[current];
    for (int d = 0; d < 6; ++d) {
        // The neighbour is almost always the cell at its layout place in this grid: comparing ids
        // there spares the handle lookup; anything else goes through the handle.
        const ObjectId link = cur->neighbors[d].id();
        if (link.IsNull()) continue;
        int k = LayoutNeighbor(current, d);
        HexCell* c = k >= 0 ? cells_[k] : nullptr;
        if (!c || !(c->objectId() == link)) {
            c = cur->neighbors[d].TryGet();
            if (!c) continue;
            k = c->i;
            if (k < 0 || static_cast<std::size_t>(k) >= cells_.size() || cells_[k] != c) continue;  // not ours
        }
        Node& n = Touch(k);
        if (n.closed || c->IsObstacle) continue;
        if (n.heapPos < 0) {
            Open(k, current);
        } else {
            const float g = StepCost(*c, *cur) + nodes_[current].g;
            if (g < n.g) {
                n.parent = current;
                n.g = g;
                n.f = g + n.h;
                HeapUp(n.heapPos);
                WriteBack(k);
            }
        }
    }
    if (Touch(to_).heapPos >= 0) {
        BuildPath();
        finished_ = true;
        return State::Found;
    }
    if (heap_.empty()) {
        finished_ = true;
        return State::NotFound;
    }
    return State::Running;
}

}  // namespace tessary
