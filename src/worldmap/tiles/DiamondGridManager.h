#pragma once
// DiamondGridManager: an isometric board of sprite tiles. Tile (x, y) sits at
// (tileWidth/2 * (x - y), tileHeight/2 * (x + y), 0) and sorts at -x - y, so tiles further back
// draw first. The board is generated on the first frame.
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "worldmap/tiles/GridPoint.h"

namespace tessary {

class DiamondGridManager : public Behaviour {
    TESSARY_COMPONENT(DiamondGridManager, Behaviour)

public:
    static constexpr long long MaxTiles = 65536;  // larger boards are refused

    static void Reflect(ClassBuilder<DiamondGridManager>& c);

    // gridHeight rows of gridWidth tiles, each a copy of tilePrefab under gridParent.
    void GenerateGrid();
    Vector3 GridToWorld(int x, int y) const;
    // The nearest tile coordinate (halves go to the even integer); not limited to the board.
    GridPoint WorldToGrid(const Vector3& worldPos) const;

    int gridWidth = 5;
    int gridHeight = 5;
    float tileWidth = 2.0f;
    float tileHeight = 1.0f;
    Handle<SceneObject> tilePrefab;  // carries a SpriteRenderer and a DiamondTile
    Handle<Transform> gridParent;

protected:
    void Start() override { GenerateGrid(); }
};

}  // namespace tessary
