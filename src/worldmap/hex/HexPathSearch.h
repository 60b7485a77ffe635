#pragma once
// HexPathSearch: the A* search of one grid, one expansion per Step so that the grid can spread it
// over frames. It works on the grid's HexCellTable: links, obstacle flags and scores are flat arrays
// indexed by cell, and the scores it writes there are the cells' own F, G, H and PathParent. The open
// set is ordered by (F, order of opening), which picks exactly the cell a scan for the strictly smallest
// F in opening order would pick. Step costs and estimates are multiples of a half, so F normally is
// too: the open set is then a bucket queue with one bucket per half step of F. A bucket keeps the
// cells opened into it in opening order (a queue, since opening orders only grow) and the cells whose
// F dropped into it later in a small heap by opening order. A key that is no such multiple (a script
// wrote G or H meanwhile) moves the whole open set into an indexed four-ary heap for the rest of the
// search; both give the same order.
#include <cstdint>
#include <vector>

#include "worldmap/hex/HexCellTable.h"

namespace tessary {

class HexCell;

class HexPathSearch {
public:
    enum class State { Running, Found, NotFound };

    // Empties the path scores of every cell of the table and opens `from`. Cells that are not the
    // table's own make the search find nothing.
    void Begin(HexCellTable& table, HexCell* from, HexCell* to, int maxSearch);
    // One expansion. Found: Path() holds the cells from start to goal.
    State Step();
    const std::vector<HexCell*>& Path() const { return path_; }
    int Expansions() const { return expansions_; }

private:
    // Bucket-queue entry. A node in bucket b has heapPos b; entries of nodes that moved or were
    // expanded stay behind and are skipped.
    struct Slot {
        std::uint32_t order;
        int index;
    };
    struct Bucket {
        std::vector<Slot> opened;  // ascending order; [head, end) may still be live
        std::size_t head = 0;
        std::vector<Slot> lowered;  // min-heap by order
    };
    // Buckets cover F from 0 to just under kBucketCount / 2 (far beyond the costs of a block).
    static constexpr int kBucketCount = 1 << 16;
    static constexpr int kMigrating = -3;  // heapPos while the open set moves into the heap
    // Bucket of key f, or -1 when f is not a multiple of a half in range.
    static int BucketOf(float f) {
        const float t = f * 2.0f;
        if (!(t >= 0.0f && t < static_cast<float>(kBucketCount))) return -1;
        const int b = static_cast<int>(t);
        return static_cast<float>(b) == t ? b : -1;
    }
    void BucketPush(int b, int index, std::uint32_t order, bool lowered);
    int BucketPopMin();
    void ClearBuckets();
    void SwitchToHeap();
    bool OpenEmpty() const { return useBuckets_ ? openCount_ == 0 : heap_.empty(); }

    // Open-set entry of the heap; the key is kept here so that heap moves touch only the heap.
    struct Entry {
        float f;
        std::uint32_t order;
        int index;
    };
    // Children per heap node: four entries share a cache line and the heap is half as deep.
    static constexpr int kArity = 4;
    static bool Less(const Entry& a, const Entry& b) {
        return a.f < b.f || (a.f == b.f && a.order < b.order);
    }
    void HeapUp(int pos);
    void HeapDown(int pos);
    int PopMin();
    void Open(int index, int parent, float g, float h);
    void BuildPath();
    // Index of the cell linked in slot d of `index` when it is not the layout neighbour, or -1.
    int OtherLink(int index, int d) const;

    HexCellTable* table_ = nullptr;
    HexCellTable::Node* nodes_ = nullptr;
    std::vector<Entry> heap_;
    std::vector<Bucket> buckets_;
    std::vector<std::uint32_t> orderOf_;  // opening order, valid for opened cells
    bool useBuckets_ = true;
    int openCount_ = 0;  // live entries of the buckets
    int minBucket_ = 0;  // no live entry below it
    int usedLow_ = 0, usedHigh_ = -1;  // buckets touched by this search
    std::vector<HexCell*> path_;
    int width_ = 0;
    int size_ = 0;
    int from_ = -1;
    int to_ = -1;
    int goalX_ = 0;
    int goalZ_ = 0;
    int maxSearch_ = 0;
    int searchTime_ = 0;
    int expansions_ = 0;
    std::uint32_t nextOrder_ = 0;
    bool finished_ = true;
};

}  // namespace tessary
