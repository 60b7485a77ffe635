#pragma once
// HexCell: one cell of a hex grid - its place, colour, event layers, neighbour links and the scores
// of the path search. Each cell sits on its own scene object below its grid.
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "worldmap/hex/HexCoordinate.h"
#include "worldmap/hex/HexDirection.h"

namespace tessary {

class HexCellTable;

class HexCell : public Behaviour {
    TESSARY_COMPONENT(HexCell, Behaviour)

public:
    static void Reflect(ClassBuilder<HexCell>& c);
    ~HexCell() override;

    // The neighbour in a direction; null for an empty slot or a direction outside 0-5.
    HexCell* GetNeighbor(HexDirection direction) const;
    // The six neighbour slots in direction order (read-only: links change through SetNeighbor).
    const std::array<Handle<HexCell>, 6>& Neighbors() const { return neighbors; }
    // Links both ways: cell -> this in Opposite(direction). A direction outside 0-5 or a null cell
    // is refused with an error and links nothing.
    void SetNeighbor(HexDirection direction, HexCell* cell);
    // Empties all six neighbour slots (a pooled cell is cleared before it is used again).
    void ClearNeighbors();

    void SetColor(const Color& color) { Color_ = color; }
    // Takes the first id of showLayerId that EventLayers contains and sets Color to its colour.
    // No match: unchanged. A matching id missing from layerColor logs an error, colour unchanged.
    void ShowLayer(const std::vector<int>& showLayerId, const std::map<int, Color>& layerColor);
    void UpdateParent(HexCell* parent, float g);
    void SetCurrentEventId(int eventId) { CurrentEventId = eventId; }

    bool IsObstacle() const { return isObstacle_; }
    void SetIsObstacle(bool obstacle);

    // Path scores. While the cell belongs to a grid they live in the grid's cell table (a new search
    // empties them all at once); otherwise in the cell.
    float F() const;
    float G() const;
    float H() const;
    Handle<HexCell> PathParent() const;
    void SetF(float value);
    void SetG(float value);
    void SetH(float value);
    void SetPathParent(const Handle<HexCell>& parent);

    // The grid places the cell at `index` of its table (the scores the cell showed stay visible), or
    // takes it out. KeepScores copies what the cell shows into the cell itself; a grid calls it for
    // all its cells before any of them leaves, so that parents still resolve.
    void JoinTable(const std::shared_ptr<HexCellTable>& table, int index);
    void KeepScores();
    void LeaveTable();
    const HexCellTable* Table() const { return table_.get(); }

    int x = 0;
    int z = 0;
    int i = 0;
    HexCoordinate Coordinate;
    Color Color_;  // "Color" to scripts
    std::vector<int> EventLayers;
    int CurrentEventId = -1;
    bool IsMasked = false;

private:
    // True when the cell's flags and scores are those at tableIndex_ of table_.
    bool InTable() const;
    void RefreshLink(int direction);

    std::array<Handle<HexCell>, 6> neighbors{};
    bool isObstacle_ = false;
    float f_ = 0.0f;
    float g_ = 0.0f;
    float h_ = 0.0f;
    Handle<HexCell> pathParent_;  // also the parent of a table entry marked "outside"
    std::shared_ptr<HexCellTable> table_;
    int tableIndex_ = -1;
};

}  // namespace tessary
