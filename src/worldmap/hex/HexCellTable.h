#pragma once
// HexCellTable: the flat, index-ordered side of one grid's cells. It holds what the path search reads
// and writes on every expansion - which of a cell's links go to its layout neighbour, its obstacle
// flag, its path scores - so that a search walks plain arrays instead of one scene object per cell.
// The cells keep it in sync: their setters write the flags, and their F, G, H and PathParent live
// here while the cell belongs to the grid. A new search empties every cell's scores at once by
// moving to a new epoch; a score entry of an older epoch reads as empty.
#include <cstdint>
#include <vector>

namespace tessary {

class HexCell;

class HexCellTable {
public:
    // Flag bits of a cell: bit d (0-5) - slot d links the layout neighbour in direction d; bit 8 + d -
    // slot d links some other cell (another grid's, or one placed elsewhere); kPresent - a live cell
    // sits at this index; kObstacle - the search never enters it.
    static constexpr std::uint16_t kOtherShift = 8;
    static constexpr std::uint16_t kLayoutMask = 0x3f;
    static constexpr std::uint16_t kOtherMask = 0x3f << kOtherShift;
    static constexpr std::uint16_t kPresent = 1u << 14;
    static constexpr std::uint16_t kObstacle = 1u << 15;
    // PathParent values of a score entry besides an index of this table.
    static constexpr int kNoParent = -1;
    static constexpr int kOutsideParent = -2;  // the cell holds it itself (a cell of no or another grid)

    // heapPos of a cell the search has not opened, and of one it has expanded.
    static constexpr int kNotOpened = -1;
    static constexpr int kClosed = -2;
    struct Node {
        float g = 0, h = 0, f = 0;
        int parent = kNoParent;
        int heapPos = kNotOpened;  // >= 0: place in the search's open set
        std::uint32_t stamp = 0;  // epoch of the values; older reads as empty
    };

    // Drops every cell and sizes the table for a width x height block. Cells must have left first.
    void Reset(int width, int height);
    int Width() const { return width_; }
    int Size() const { return static_cast<int>(cells_.size()); }
    HexCell* Cell(int index) const { return cells_[index]; }
    std::uint16_t Flags(int index) const { return flags_[index]; }
    const std::uint16_t* FlagData() const { return flags_.data(); }

    // Index the layout puts in direction d of cell `index` (odd rows shifted right), or -1.
    int LayoutNeighbor(int index, int d) const;
    // True when `cell` is the live cell at `index` of this table.
    bool Holds(const HexCell* cell, int index) const {
        return index >= 0 && index < Size() && cells_[index] == cell;
    }

    // A cell joins at `index` (replacing any other) or leaves it; the flags of the cell and of the
    // layout neighbours linking to that index are recomputed.
    void Attach(int index, HexCell* cell);
    void Detach(int index, const HexCell* cell);
    void SetObstacle(int index, bool obstacle);
    // Recomputes the bits of slot d of the cell at `index` from its link.
    void RefreshSlot(int index, int d);

    // Score entries. Current: null when the entry is of an older epoch. Touch: the entry, emptied
    // first when it is of an older epoch.
    const Node* Current(int index) const {
        const Node& n = nodes_[index];
        return n.stamp == epoch_ ? &n : nullptr;
    }
    Node& Touch(int index) {
        Node& n = nodes_[index];
        if (n.stamp != epoch_) n = Node{.stamp = epoch_};
        return n;
    }
    Node* NodeData() { return nodes_.data(); }
    std::uint32_t Epoch() const { return epoch_; }
    // Empties every score entry (in constant time, except when the epoch counter wraps).
    void NewEpoch();

private:
    std::vector<HexCell*> cells_;
    std::vector<std::uint16_t> flags_;
    std::vector<Node> nodes_;
    int width_ = 0;
    std::uint32_t epoch_ = 1;
};

}  // namespace tessary
