#pragma once
// The ready-to-build description of a loaded map: blocks of cells, each cell with its axial
// coordinate and event layers. It owns its lists and shares nothing with the parsed file.
#include <vector>

#include "worldmap/hex/HexCoordinate.h"

namespace tessary {

struct HexCellItem {
    HexCoordinate Coordinate;
    std::vector<int> LayersData;
    friend bool operator==(const HexCellItem&, const HexCellItem&) = default;
    static void Reflect(ClassBuilder<HexCellItem>& c);
};

struct HexGridItem {
    std::vector<HexCellItem> HexCellItems;  // row-major, index z * CellWidth + x
    int CellWidth = 0;
    int CellHeight = 0;
    friend bool operator==(const HexGridItem&, const HexGridItem&) = default;
    static void Reflect(ClassBuilder<HexGridItem>& c);
};

struct HexData {
    std::vector<std::vector<HexGridItem>> HexGridItems;  // [w][h]: block column, block row
    int Width = 0;
    int Height = 0;
    float OuterRadius = 0.0f;
    float InnerRadius = 0.0f;
    friend bool operator==(const HexData&, const HexData&) = default;
    static void Reflect(ClassBuilder<HexData>& c);
};

}  // namespace tessary
