#pragma once
// HexCell: one cell of a hex grid - its place, colour, event layers, neighbour links and the scores
// of the path search. Each cell sits on its own scene object below its grid.
#include <array>
#include <map>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "worldmap/hex/HexCoordinate.h"
#include "worldmap/hex/HexDirection.h"

namespace tessary {

class HexCell : public Behaviour {
    TESSARY_COMPONENT(HexCell, Behaviour)

public:
    static void Reflect(ClassBuilder<HexCell>& c);

    // The neighbour in a direction; null for an empty slot or a direction outside 0-5.
    HexCell* GetNeighbor(HexDirection direction) const;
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

    int x = 0;
    int z = 0;
    int i = 0;
    HexCoordinate Coordinate;
    Color Color_;  // "Color" to scripts
    std::vector<int> EventLayers;
    int CurrentEventId = -1;
    bool IsMasked = false;
    bool IsObstacle = false;
    std::array<Handle<HexCell>, 6> neighbors{};
    float F = 0.0f;
    float G = 0.0f;
    float H = 0.0f;
    Handle<HexCell> PathParent;
};

}  // namespace tessary
