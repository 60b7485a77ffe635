/*
 * Keeps three parallel arrays in step, all indexed row by row: cell pointers, link flags and
 * search scores. Attach and Detach change a pointer first, then RefreshSlot recomputes the link
 * bits that depend on it, using LayoutNeighbor to turn a direction into an index. Apart from
 * LayoutNeighbor and Detach, methods use the index unchecked, so Reset must have sized the arrays.
 */
#include "worldmap/hex/HexCellTable.h"

#include "worldmap/hex/HexCell.h"
#include "worldmap/hex/HexDirection.h"

namespace tessary {

void HexCellTable::Reset(int width, int height) {
    const std::size_t count = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    width_ = count ? width : 0;
    cells_.assign(count, nullptr);
    flags_.assign(count, 0);
    nodes_.assign(count, Node{});
    epoch_ = 1;
}

// With width 4, index 5 is x 1, z 1 in an odd row; direction 0 moves it by (1, 1) to x 2, z 2,
// index 10.
int HexCellTable::LayoutNeighbor(int index, int d) const {
    if (width_ <= 0 || index < 0 || index >= Size()) return -1;
    const int x = index % width_, z = index / width_;
    const int shift = z & 1;  // odd rows sit half a cell to the right
    static constexpr int kDz[6] = {1, 0, -1, -1, 0, 1};
    const int dx[6] = {shift, 1, shift, shift - 1, -1, shift - 1};
    const int nx = x + dx[d], nz = z + kDz[d];
    // The x test is needed because a step past a row's end would otherwise give a cell of another
    // row.
    if (nx < 0 || nx >= width_ || nz < 0) return -1;
    const long long k = static_cast<long long>(nz) * width_ + nx;
    return k < Size() ? static_cast<int>(k) : -1;
}

void HexCellTable::RefreshSlot(int index, int d) {
    std::uint16_t& f = flags_[index];
    f = static_cast<std::uint16_t>(f & ~((1u << d) | (1u << (kOtherShift + d))));
    const HexCell* cell = cells_[index];
    const HexCell* target = cell ? cell->GetNeighbor(static_cast<HexDirection>(d)) : nullptr;
    if (!target) return;
    const int k = LayoutNeighbor(index, d);
    // Pointers are compared, not just positions, so a link sets exactly one of its two bits.
    const bool layout = k >= 0 && cells_[k] == target;
    f = static_cast<std::uint16_t>(f | (layout ? (1u << d) : (1u << (kOtherShift + d))));
}

void HexCellTable::Attach(int index, HexCell* cell) {
    cells_[index] = cell;
    flags_[index] = static_cast<std::uint16_t>(kPresent | (cell->IsObstacle() ? kObstacle : 0));
    for (int d = 0; d < 6; ++d) {
        RefreshSlot(index, d);
        const int k = LayoutNeighbor(index, d);
        if (k >= 0 && cells_[k]) RefreshSlot(k, (d + 3) % 6);  // the opposite slot
    }
}

void HexCellTable::Detach(int index, const HexCell* cell) {
    if (!Holds(cell, index)) return;
    cells_[index] = nullptr;
    flags_[index] = 0;
    for (int d = 0; d < 6; ++d) {
        const int k = LayoutNeighbor(index, d);
        // A neighbour still linking the departed cell moves that link from its layout bit to its
        // other bit.
        if (k >= 0 && cells_[k]) RefreshSlot(k, (d + 3) % 6);
    }
}

void HexCellTable::SetObstacle(int index, bool obstacle) {
    std::uint16_t& f = flags_[index];
    f = static_cast<std::uint16_t>(obstacle ? (f | kObstacle) : (f & ~kObstacle));
}

void HexCellTable::NewEpoch() {
    // Epoch 0 is skipped because blank entries carry stamp 0 and must read as empty.
    if (++epoch_ != 0) return;
    for (Node& n : nodes_) n.stamp = 0;  // wrapped: nothing may look current by accident
    epoch_ = 1;
}

}  // namespace tessary
