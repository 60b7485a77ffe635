#pragma once
// The two authoring files that tie hex cells to the painted background map, written by the cell
// mapping tools (HexCellMapping) as JSON whose keys are the field names; vectors are {"x", "y", "z"}.
//
// BgMapConfig: the background tile under each hex cell. Background tiles are scene objects named by
// four integers joined with '+': background index, material id, column, row ("0+3+12+7").
// SLGCellToBgData: the background point under each hex cell.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"

namespace tessary {

template <class T>
class ClassBuilder;

struct BgMapConfigItem {
    int X = 0;          // tile column: third part of the tile's name
    int Z = 0;          // tile row: fourth part
    int BgIndex = 0;    // first part
    int CellIndex = 0;  // index i of the hex cell in block [0, 0]
    int MatId = 0;      // second part
    friend bool operator==(const BgMapConfigItem&, const BgMapConfigItem&) = default;
    static void Reflect(ClassBuilder<BgMapConfigItem>& c);
};

struct BgMapConfig {
    int CountX = 0;
    int CountZ = 0;
    Vector3 FirstCellPosition;
    std::vector<BgMapConfigItem> BgMapConfigItems;
    friend bool operator==(const BgMapConfig&, const BgMapConfig&) = default;
    static void Reflect(ClassBuilder<BgMapConfig>& c);
};

struct SLGCellToBgDataItem {
    int CellIndex = 0;
    Vector3 BgCellPosition;  // x and z of the background point, y 0
    friend bool operator==(const SLGCellToBgDataItem&, const SLGCellToBgDataItem&) = default;
    static void Reflect(ClassBuilder<SLGCellToBgDataItem>& c);
};

struct SLGCellToBgData {
    std::vector<SLGCellToBgDataItem> SLGCellToBgDataItems;
    friend bool operator==(const SLGCellToBgData&, const SLGCellToBgData&) = default;
    static void Reflect(ClassBuilder<SLGCellToBgData>& c);
};

// The item named by a background tile ("0+3+12+7"), CellIndex left 0; false unless the name is
// exactly four integers (within int) joined with '+'.
bool ParseBgTileName(std::string_view name, BgMapConfigItem& out);

std::string ToJson(const BgMapConfig& config);
std::string ToJson(const SLGCellToBgData& data);

}  // namespace tessary
