/*
 * Runs an A* search over a hex grid, started by Begin and advanced by one expansion per Step. Step
 * takes the best open cell from PopMin, scores its linked neighbours, adds new ones through Open
 * and re-keys those reached more cheaply; once the goal is open, BuildPath follows the parent
 * links back from it. Both forms of the open set share each node's heapPos: a bucket number while
 * useBuckets_ is set, an index into heap_ after SwitchToHeap. Code that moves an entry must keep
 * heapPos current, since stale bucket entries are recognised by it alone.
 */
#include "worldmap/hex/HexPathSearch.h"

#include <algorithm>
#include <cstdlib>

#include "worldmap/hex/HexCell.h"

namespace tessary {

void HexPathSearch::Begin(HexCellTable& table, HexCell* from, HexCell* to, int maxSearch) {
    table_ = &table;
    nodes_ = table.NodeData();
    size_ = table.Size();
    width_ = table.Width();
    maxSearch_ = maxSearch;
    searchTime_ = 0;
    expansions_ = 0;
    nextOrder_ = 0;
    path_.clear();
    heap_.clear();
    ClearBuckets();
    useBuckets_ = true;
    // Old values may stay when the size is unchanged: a cell's order is written when it is opened
    // and read only after that.
    if (orderOf_.size() != static_cast<std::size_t>(size_)) orderOf_.assign(static_cast<std::size_t>(size_), 0);
    table.NewEpoch();  // every cell's scores read as empty from here on
    // A cell counts only if the table holds it at the index it claims. Either end at -1 makes the
    // first Step answer NotFound: without a start the open set is empty, and Step tests to_
    // itself.
    auto indexOf = [&](HexCell* c) { return c && table.Holds(c, c->i) ? c->i : -1; };
    from_ = indexOf(from);
    to_ = indexOf(to);
    if (to_ >= 0) {
        goalX_ = to_ % width_;
        goalZ_ = to_ / width_;
    }
    finished_ = false;
    if (from_ >= 0) {
        table.Touch(from_);  // fresh scores: F is 0
        const std::uint32_t order = nextOrder_++;
        orderOf_[from_] = order;
        BucketPush(0, from_, order, false);
    }
}

// Visits only the buckets between usedLow_ and usedHigh_, not the whole array. The limits are left
// crossed, low above high, so a further call with nothing pushed in between loops zero times.
void HexPathSearch::ClearBuckets() {
    for (int b = usedLow_; b <= usedHigh_; ++b) {
        Bucket& bucket = buckets_[b];
        bucket.opened.clear();
        bucket.head = 0;
        bucket.lowered.clear();
    }
    usedLow_ = kBucketCount;
    usedHigh_ = -1;
    openCount_ = 0;
    minBucket_ = kBucketCount;
}

void HexPathSearch::BucketPush(int b, int index, std::uint32_t order, bool lowered) {
    if (b >= static_cast<int>(buckets_.size())) buckets_.resize(static_cast<std::size_t>(b) + 1);
    Bucket& bucket = buckets_[b];
    if (lowered) {
        bucket.lowered.push_back({order, index});
        std::push_heap(bucket.lowered.begin(), bucket.lowered.end(),
                       [](const Slot& x, const Slot& y) { return x.order > y.order; });
    } else {
        bucket.opened.push_back({order, index});
    }
    nodes_[index].heapPos = b;
    ++openCount_;
    // The minimum can move down again: a step east towards the goal adds 0.5 to G but takes 1 from
    // H, so F falls by 0.5 and the cell lands one bucket below its parent's.
    minBucket_ = std::min(minBucket_, b);
    usedLow_ = std::min(usedLow_, b);
    usedHigh_ = std::max(usedHigh_, b);
}

// Needs a live entry, which Step ensures through OpenEmpty; without one the loop would run past
// the last bucket. Stale entries are dropped from both fronts first, then the front with the
// smaller opening order wins.
int HexPathSearch::BucketPopMin() {
    const auto later = [](const Slot& x, const Slot& y) { return x.order > y.order; };
    for (;; ++minBucket_) {
        Bucket& bucket = buckets_[minBucket_];
        const int b = minBucket_;
        while (bucket.head < bucket.opened.size() && nodes_[bucket.opened[bucket.head].index].heapPos != b) ++bucket.head;
        while (!bucket.lowered.empty() && nodes_[bucket.lowered.front().index].heapPos != b) {
            std::pop_heap(bucket.lowered.begin(), bucket.lowered.end(), later);
            bucket.lowered.pop_back();
        }
        const bool haveOpened = bucket.head < bucket.opened.size();
        // A used-up bucket is emptied because minBucket_ may come back to it, and head must then
        // fit the new queue.
        if (!haveOpened && bucket.lowered.empty()) {
            bucket.opened.clear();
            bucket.head = 0;
            continue;
        }
        int top;
        if (haveOpened && (bucket.lowered.empty() || bucket.opened[bucket.head].order < bucket.lowered.front().order)) {
            top = bucket.opened[bucket.head++].index;
        } else {
            top = bucket.lowered.front().index;
            std::pop_heap(bucket.lowered.begin(), bucket.lowered.end(), later);
            bucket.lowered.pop_back();
        }
        --openCount_;
        return top;
    }
}

// Keys are rebuilt from the bucket numbers: bucket 7 gives F 3.5. Marking a taken cell kMigrating
// keeps a second entry of it in the same bucket from being taken too. Real positions are stored
// only after the sort, when they are final.
void HexPathSearch::SwitchToHeap() {
    heap_.clear();
    for (int b = std::max(minBucket_, usedLow_); b <= usedHigh_; ++b) {
        Bucket& bucket = buckets_[b];
        const auto take = [&](const Slot& s) {
            HexCellTable::Node& n = nodes_[s.index];
            if (n.heapPos != b) return;  // moved on, expanded, or already taken
            n.heapPos = kMigrating;
            heap_.push_back({static_cast<float>(b) * 0.5f, s.order, s.index});
        };
        for (std::size_t k = bucket.head; k < bucket.opened.size(); ++k) take(bucket.opened[k]);
        for (const Slot& s : bucket.lowered) take(s);
    }
    std::sort(heap_.begin(), heap_.end(), Less);  // a sorted array is a heap
    for (int pos = 0; pos < static_cast<int>(heap_.size()); ++pos) nodes_[heap_[pos].index].heapPos = pos;
    ClearBuckets();
    useBuckets_ = false;
}

// Holds the item aside, shifts larger parents down and writes it once at the end. The parent of
// position 9 is (9 - 1) / 4 = 2.
void HexPathSearch::HeapUp(int pos) {
    const Entry item = heap_[pos];
    while (pos > 0) {
        const int parent = (pos - 1) / kArity;
        if (!Less(item, heap_[parent])) break;
        heap_[pos] = heap_[parent];
        nodes_[heap_[pos].index].heapPos = pos;
        pos = parent;
    }
    heap_[pos] = item;
    nodes_[item.index].heapPos = pos;
}

void HexPathSearch::HeapDown(int pos) {
    const int n = static_cast<int>(heap_.size());
    const Entry item = heap_[pos];
    for (;;) {
        // The children of position 2 are 9 to 12, cut off at the heap's end.
        const int first = kArity * pos + 1;
        if (first >= n) break;
        const int end = std::min(first + kArity, n);
        int child = first;
        for (int c = first + 1; c < end; ++c) {
            if (Less(heap_[c], heap_[child])) child = c;
        }
        if (!Less(heap_[child], item)) break;
        heap_[pos] = heap_[child];
        nodes_[heap_[pos].index].heapPos = pos;
        pos = child;
    }
    heap_[pos] = item;
    nodes_[item.index].heapPos = pos;
}

int HexPathSearch::PopMin() {
    const int top = useBuckets_ ? BucketPopMin() : heap_.front().index;
    // The caller reads the score entries of top's neighbours next: fetch their rows while the heap
    // is reordered (the entries of the rows above and below lie a row's length away).
    if (top >= width_) __builtin_prefetch(&nodes_[top - width_]);
    if (top + width_ < size_) __builtin_prefetch(&nodes_[top + width_]);
    nodes_[top].heapPos = HexCellTable::kClosed;  // the caller expands it
    if (useBuckets_) return top;
    const Entry last = heap_.back();
    heap_.pop_back();
    // If top was the only entry, there is no root left to refill.
    if (!heap_.empty()) {
        heap_[0] = last;
        HeapDown(0);
    }
    return top;
}

void HexPathSearch::Open(int index, int parent, float g, float h) {
    HexCellTable::Node& n = nodes_[index];
    n.parent = parent;
    n.g = g;
    n.h = h;
    n.f = g + h;
    const std::uint32_t order = nextOrder_++;
    orderOf_[index] = order;
    if (useBuckets_) {
        const int b = BucketOf(n.f);
        if (b >= 0) {
            BucketPush(b, index, order, false);
            return;
        }
        // The switch must come before the push below, since it clears heap_ and refills it from
        // the buckets.
        SwitchToHeap();
    }
    heap_.push_back({n.f, order, index});
    HeapUp(static_cast<int>(heap_.size()) - 1);
}

int HexPathSearch::OtherLink(int index, int d) const {
    const HexCell* cur = table_->Cell(index);
    HexCell* c = cur->GetNeighbor(static_cast<HexDirection>(d));
    if (!c || !table_->Holds(c, c->i)) return -1;  // gone, or not a cell of this grid
    return c->i;
}

void HexPathSearch::BuildPath() {
    path_.clear();
    // Bounded by the cell count: scores written by scripts meanwhile must not make it loop.
    const std::size_t limit = static_cast<std::size_t>(table_->Size());
    for (int k = to_; k >= 0 && path_.size() <= limit; k = nodes_[k].parent) {
        if (HexCell* c = table_->Cell(k)) path_.push_back(c);
    }
    std::reverse(path_.begin(), path_.end());
}

HexPathSearch::State HexPathSearch::Step() {
    // A finished search answers NotFound from then on, even after Found was returned; path_ stays
    // until the next Begin. As finished_ starts out true, a Step before Begin stops here, before
    // table_ is used.
    if (finished_) return State::NotFound;
    if (table_->NodeData() != nodes_ || table_->Size() != size_) {  // the grid was sized anew meanwhile
        finished_ = true;
        return State::NotFound;
    }
    ++searchTime_;
    // The count rises before this test, so a maxSearch of 3 allows two expansions and the third
    // call ends the search.
    if (searchTime_ >= maxSearch_ || OpenEmpty() || to_ < 0) {
        finished_ = true;
        return State::NotFound;
    }
    const int current = PopMin();
    ++expansions_;
    HexCellTable::Node* nodes = nodes_;
    const float gCurrent = nodes[current].g;
    const std::uint16_t* flags = table_->FlagData();
    const std::uint16_t links = flags[current];
    const int cx = current % width_, cz = current / width_;
    const int shift = cz & 1;  // odd rows sit half a cell to the right
    // Column offsets by slot, in HexDirection order from NE. Slot 0 leads from (2, 1) to (3, 2),
    // but from (2, 2) to (2, 3).
    const int dx[6] = {shift, 1, shift, shift - 1, -1, shift - 1};
    static constexpr int kDz[6] = {1, 0, -1, -1, 0, 1};
    for (int d = 0; d < 6; ++d) {
        int k, nx, nz;
        if (links & (1u << d)) {
            nx = cx + dx[d];
            nz = cz + kDz[d];
            k = nz * width_ + nx;
        } else if (links & (1u << (HexCellTable::kOtherShift + d))) {
            k = OtherLink(current, d);
            if (k < 0) continue;
            nx = k % width_;
            nz = k / width_;
        } else {
            continue;
        }
        // This holds for the goal as well: while it is an obstacle it is not opened, so it is not
        // found.
        if ((flags[k] & (HexCellTable::kPresent | HexCellTable::kObstacle)) != HexCellTable::kPresent) continue;
        HexCellTable::Node& n = table_->Touch(k);
        if (n.heapPos == HexCellTable::kClosed) continue;
        // A step along the row costs 0.5. A step to another row costs 0.5 or 1, depending on
        // whether the column changes: (2, 2) to (2, 3) is 0.5, (2, 1) to (3, 2) is 1.
        const float g = static_cast<float>(std::abs(nx - cx) + std::abs(nz - cz)) * 0.5f + gCurrent;
        if (n.heapPos == HexCellTable::kNotOpened) {
            // From (2, 1) to a goal at (5, 3) the estimate is 3 + 0.5 * 2 = 4.
            const float h = static_cast<float>(std::abs(goalX_ - nx)) + 0.5f * static_cast<float>(std::abs(goalZ_ - nz));
            Open(k, current, g, h);
        } else if (g < n.g) {
            n.parent = current;
            n.g = g;
            n.f = g + n.h;
            if (useBuckets_) {
                const int b = BucketOf(n.f);
                if (b >= 0) {
                    if (b != n.heapPos) {
                        BucketPush(b, k, orderOf_[k], true);  // the old entry goes stale
                        --openCount_;  // still one open cell
                    }
                    continue;
                }
                SwitchToHeap();
            }
            // After a switch the entry still has the key of its old bucket, so the new F is stored
            // here and the entry moved to match.
            Entry& e = heap_[n.heapPos];
            const bool lower = n.f < e.f;
            e.f = n.f;
            if (lower) HeapUp(n.heapPos);
            else HeapDown(n.heapPos);  // only when a script raised H meanwhile
        }
    }
    const HexCellTable::Node* goal = table_->Current(to_);
    if (goal && goal->heapPos >= 0) {
        BuildPath();
        finished_ = true;
        return State::Found;
    }
    if (OpenEmpty()) {
        finished_ = true;
        return State::NotFound;
    }
    return State::Running;
}

}  // namespace tessary
