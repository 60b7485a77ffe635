#pragma once
// The world-map file: JSON whose keys are exactly the field names of these records.
//
//   {"gridLists": [{"cellGrids": [{"CellItems": [{"Coordinate": {"x": 0, "z": 0}, "EventLayers": [3]}, ...],
//                                  "GridWidth": 24, "GridHeight": 24}, ...]}, ...],
//    "Width": 48, "Height": 48, "OuterRadius": 1, "InnerRadius": 0.8660254}
//
// gridLists[w].cellGrids[h] is block (w, h); a block lists its cells row by row (z ascending, x
// ascending within a row), each with its offset coordinates inside the block.
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

template <class T>
class ClassBuilder;

struct SLGCoordinate {
    int x = 0;
    int z = 0;
    friend bool operator==(const SLGCoordinate&, const SLGCoordinate&) = default;
    static void Reflect(ClassBuilder<SLGCoordinate>& c);
};

struct SLGCellItem {
    SLGCoordinate Coordinate;
    std::vector<int> EventLayers;  // the first one is the cell's initial event id
    friend bool operator==(const SLGCellItem&, const SLGCellItem&) = default;
    static void Reflect(ClassBuilder<SLGCellItem>& c);
};

struct SLGGridItem {
    std::vector<SLGCellItem> CellItems;  // exactly GridWidth x GridHeight, row by row
    int GridWidth = 0;
    int GridHeight = 0;
    friend bool operator==(const SLGGridItem&, const SLGGridItem&) = default;
    static void Reflect(ClassBuilder<SLGGridItem>& c);
};

struct SLGGridList {
    std::vector<SLGGridItem> cellGrids;  // the blocks of one block column (second index h)
    friend bool operator==(const SLGGridList&, const SLGGridList&) = default;
    static void Reflect(ClassBuilder<SLGGridList>& c);
};

struct SLGMapData {
    std::vector<SLGGridList> gridLists;  // block columns (first index w)
    int Width = 0;
    int Height = 0;
    float OuterRadius = 0.0f;
    float InnerRadius = 0.0f;
    friend bool operator==(const SLGMapData&, const SLGMapData&) = default;
    static void Reflect(ClassBuilder<SLGMapData>& c);
};

// Map files are a handful of levels deep; anything nested deeper than this is refused before parsing.
inline constexpr int kMaxMapJsonDepth = 32;
// Offset coordinates stay within +-2^29 so that every conversion and distance fits an int.
inline constexpr int kMaxMapCoordinate = 1 << 29;

// Cells of one block at most (the block table refuses larger blocks).
inline constexpr long long kMaxBlockCells = 1 << 24;

// Parses map-file text into `out` (left as it was on failure). Checks the structure and every number:
// all keys present with the right JSON types, integers within int (coordinates within
// kMaxMapCoordinate, sizes not negative), radii finite floats. Unknown keys are ignored. The block
// counts are checked by the conversion into HexData (FileUtils). Errors name the place:
// "gridLists[0].cellGrids[1].CellItems[5].Coordinate.x: expected an integer".
bool ParseSLGMapData(std::string_view text, SLGMapData& out, std::string& error);

// The map file text of `data` (compact JSON, keys in field order); ParseSLGMapData reads it back equal.
std::string WriteSLGMapData(const SLGMapData& data);

}  // namespace tessary
