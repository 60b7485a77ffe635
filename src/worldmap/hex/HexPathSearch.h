#pragma once
// HexPathSearch: the A* search of one grid, one expansion per Step so that the grid can spread it
// over frames. It works on the grid's HexCellTable: links, obstacle flags and scores are flat arrays
// indexed by cell, and the scores it writes there are the cells' own F, G, H and PathParent. The open
// set is an indexed binary heap ordered by (F, order of opening), which picks exactly the cell a scan
// for the strictly smallest F in opening order would pick.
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
    // Open-set entry; the key is kept here so that heap moves touch only the heap.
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
