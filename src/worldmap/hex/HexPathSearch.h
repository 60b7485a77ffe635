#pragma once
// HexPathSearch: the A* search of one grid, one expansion per Step so that the grid can spread it
// over frames. The open set is an indexed binary heap ordered by (F, order of opening), which picks
// exactly the cell a scan for the strictly smallest F in opening order would pick.
#include <cstdint>
#include <vector>

namespace tessary {

class HexCell;

class HexPathSearch {
public:
    enum class State { Running, Found, NotFound };

    // cells: the grid's cells in index order (null entries are holes); width: cells per row. Resets
    // the path scores of every cell and opens `from`.
    void Begin(const std::vector<HexCell*>& cells, int width, HexCell* from, HexCell* to, int maxSearch);
    // One expansion. Found: Path() holds the cells from start to goal.
    State Step();
    const std::vector<HexCell*>& Path() const { return path_; }
    int Expansions() const { return expansions_; }

private:
    struct Node {
        float g = 0, h = 0, f = 0;
        std::uint32_t order = 0;  // when it was opened
        int parent = -1;
        int heapPos = -1;  // -1: not open
        bool closed = false;
        std::uint32_t stamp = 0;  // the search that last reset it
    };
    Node& Touch(int index) {
        Node& n = nodes_[index];
        if (n.stamp != stamp_) n = Node{.stamp = stamp_};
        return n;
    }
    // Index of the cell the grid's layout puts in direction d (odd rows shifted right), or -1.
    int LayoutNeighbor(int index, int d) const;
    bool Less(int a, int b) const;
    void HeapUp(int pos);
    void HeapDown(int pos);
    int PopMin();
    void Open(int index, int parent);
    void WriteBack(int index);
    void BuildPath();

    std::vector<HexCell*> cells_;
    std::vector<Node> nodes_;
    std::vector<int> heap_;
    std::vector<HexCell*> path_;
    int width_ = 0;
    int from_ = -1;
    int to_ = -1;
    int maxSearch_ = 0;
    int searchTime_ = 0;
    int expansions_ = 0;
    std::uint32_t nextOrder_ = 0;
    std::uint32_t stamp_ = 0;
    bool finished_ = true;
};

}  // namespace tessary
