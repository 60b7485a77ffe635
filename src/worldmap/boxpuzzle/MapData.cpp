/*
 * Keeps the puzzle board's cell values in step with the remembered player position. ResetValue and
 * LoadData replace the whole board, while SetIndex changes single pieces under the placement
 * rules; they update playerIndex and hasPlayer whenever the change concerns the player. Code that
 * writes planeIndexData directly skips that bookkeeping. Reflect exposes the board to scripts,
 * where a refused LoadData becomes an exception.
 */
#include "worldmap/boxpuzzle/MapData.h"

#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary::LittleGame {

void MapData::ResetValue() {
    planeIndexData.assign(CellCount, 0);
    playerIndex = 0;
    hasPlayer = false;
}

bool MapData::LoadData(const std::vector<int>& data, std::string& error) {
    if (data.size() != static_cast<std::size_t>(CellCount)) {
        error = Format("a board has {0} cells ({1} rows of {2}), not {3}", CellCount, MapHeight, MapWidth,
                       data.size());
        return false;
    }
    // The whole list is checked before the first write, so a refusal halfway through leaves the
    // old board intact. A value passes when it has no bit outside the known ones: 261 (256 + 4 +
    // 1) is accepted, 8 is refused.
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] < 0 || (data[i] & ~CellBits::All) != 0) {
            error =
                Format("cell {0} holds {1}, which is not a combination of 1, 2, 4, 256 and 512", i, data[i]);
            return false;
        }
    }
    planeIndexData = data;
    playerIndex = 0;
    hasPlayer = false;
    // The list carries no separate player position, so the scan derives it from the player bit,
    // after the reset above has dropped the previous board's player.
    for (int i = 0; i < CellCount; ++i) {
        if (IsPlayer(planeIndexData[i])) {
            playerIndex = i;
            hasPlayer = true;
        }
    }
    return true;
}

bool MapData::SetIndex(int index, AssetType assetType) {
    if (index < 0 || index >= CellCount) return false;
    int& value = planeIndexData[index];
    int next = value;
    switch (assetType) {
        case AssetType::Ground:
            if (value == CellBits::Ground) return false;
            next = CellBits::Ground;
            break;
        case AssetType::Wall:
            if (value == CellBits::Wall) return false;
            next = CellBits::Wall;
            break;
        case AssetType::Goal:
            // A goal that carries a box (516 = 4 + 512) is not refused here: painting Goal on it
            // takes the box away and leaves 4. Box works the other way round and leaves 512.
            if (IsTarget(value) && !IsBox(value)) return false;
            next = CellBits::Goal;
            break;
        case AssetType::Box:
            if (IsBox(value) && !IsTarget(value)) return false;
            next = CellBits::Box;
            break;
        case AssetType::Player:
            if (IsPlayer(value)) return false;
            // The cell the player leaves is emptied to 0, not turned back into ground: moving from
            // cell 5 to cell 20 leaves 0 in cell 5 and 256 in cell 20. The early return matters
            // too, because the removal step below would see playerIndex equal to index and clear
            // the player just placed.
            if (hasPlayer && playerIndex != index) planeIndexData[playerIndex] = 0;
            playerIndex = index;
            hasPlayer = true;
            planeIndexData[index] = CellBits::Player;
            return true;
        case AssetType::GoalWithBox:
            if (IsTarget(value) && IsBox(value)) return false;
            next = CellBits::GoalWithBox;
            break;
        case AssetType::None:
        default:
            return false;
    }
    // Painting over the player's cell removes the player.
    if (hasPlayer && playerIndex == index) {
        hasPlayer = false;
        playerIndex = 0;
    }
    value = next;
    return true;
}

int MapData::At(int index) const {
    if (index < 0 || index >= CellCount) {
        throw std::out_of_range(Format("map data get index: {0} - {1}", index, CellCount));
    }
    return planeIndexData[index];
}

void MapData::Reflect(ClassBuilder<MapData>& c) {
    c.Doc(
        "The 11 x 9 puzzle board: one integer of bit flags per cell (1 ground, 2 wall, 4 goal, 256 player, "
        "512 box), index = row * 11 + column from the bottom row.");
    c.Constructor<>();
    c.StaticProperty(
        "MapWidth", +[]() { return MapWidth; });
    c.StaticProperty(
        "MapHeight", +[]() { return MapHeight; });
    c.StaticProperty(
        "CellSize", +[]() { return CellSize; });
    c.StaticProperty(
        "CellOffset", +[]() { return CellOffset; });
    c.Property(
         "planeIndexData", +[](const MapData& m) { return m.planeIndexData; })
        .Doc("the 99 cell values (a copy)");
    c.Property(
        "playerIndex", +[](const MapData& m) { return m.playerIndex; });
    c.Property(
         "hasPlayer", +[](const MapData& m) { return m.hasPlayer; })
        .Doc("whether a player is placed (playerIndex is 0 otherwise)");
    c.Property("Count", &MapData::Count);
    c.Method("Init", &MapData::Init);
    c.Method("ResetValue", &MapData::ResetValue);
    c.Method(
         "LoadData",
         +[](MapData& m, const std::vector<int>& data) {
             // The script call has no error parameter, so the reason for a refusal travels in the
             // exception text.
             std::string error;
             if (!m.LoadData(data, error)) throw std::invalid_argument("MapData.LoadData: " + error);
         })
        .Args({"data"})
        .Doc("the 99 values, row-major from the bottom row");
    c.Method("SetIndex", &MapData::SetIndex).Args({"index", "assetType"});
    c.Method("Get", &MapData::At).Args({"index"}).Doc("the value of a cell; an error off the board");
    c.StaticMethod("IsPlane", &MapData::IsPlane).Args({"value"});
    c.StaticMethod("IsWall", &MapData::IsWall).Args({"value"});
    c.StaticMethod("IsTarget", &MapData::IsTarget).Args({"value"});
    c.StaticMethod("IsPlayer", &MapData::IsPlayer).Args({"value"});
    c.StaticMethod("IsBox", &MapData::IsBox).Args({"value"});
    c.StaticMethod("IsNone", &MapData::IsNone).Args({"value"});
}

}  // namespace tessary::LittleGame
