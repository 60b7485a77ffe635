#pragma once
// MapData: the 11 x 9 puzzle board as one integer of CellBits per cell, row-major from the bottom
// row (index = row * 11 + column), and the placement rules that painting goes through.
//
// Where the player stands is kept as playerIndex plus hasPlayer, so a player on cell 0 is a player
// like any other (playerIndex alone reads 0 when no player was placed).
#include <string>
#include <vector>

#include "worldmap/boxpuzzle/BoxAssetType.h"
#include "worldmap/tiles/GridPoint.h"

namespace tessary {
template <class T>
class ClassBuilder;
}

namespace tessary::LittleGame {

class MapData {
public:
    static constexpr int MapWidth = 11;
    static constexpr int MapHeight = 9;
    static constexpr int CellCount = MapWidth * MapHeight;
    static inline GridPoint CellSize{48, 48};
    static inline GridPoint CellOffset{2, 2};  // the gap between cells

    MapData() { ResetValue(); }

    void Init() {}
    // All cells 0, no player.
    void ResetValue();
    // Copies the 99 values; the player is the last cell with the player bit. False (and the board
    // unchanged) with `error` when the list is not 99 values of known bits.
    bool LoadData(const std::vector<int>& data, std::string& error);
    // Paints one piece under the placement rules; true when the board changed. An index off the
    // board or the piece None changes nothing.
    bool SetIndex(int index, AssetType assetType);
    // The value of a cell; std::out_of_range "map data get index: <index> - 99" off the board.
    int At(int index) const;
    int Count() const { return CellCount; }

    static bool IsPlane(int value) { return (value & CellBits::Ground) != 0; }
    static bool IsWall(int value) { return (value & CellBits::Wall) != 0; }
    static bool IsTarget(int value) { return (value & CellBits::Goal) != 0; }
    static bool IsPlayer(int value) { return (value & CellBits::Player) != 0; }
    static bool IsBox(int value) { return (value & CellBits::Box) != 0; }
    static bool IsNone(int /*value*/) { return true; }

    static void Reflect(ClassBuilder<MapData>& c);

    std::vector<int> planeIndexData;
    int playerIndex = 0;
    bool hasPlayer = false;

    auto begin() const { return planeIndexData.begin(); }
    auto end() const { return planeIndexData.end(); }
};

}  // namespace tessary::LittleGame
