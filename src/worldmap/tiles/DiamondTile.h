#pragma once
// DiamondTile: the board coordinate of one tile of a diamond board.
#include "platform/scene/Behaviour.h"

namespace tessary {

class DiamondTile : public Behaviour {
    TESSARY_COMPONENT(DiamondTile, Behaviour)

public:
    static void Reflect(ClassBuilder<DiamondTile>& c);

    // Stores the coordinate and names the object "Tile_<x>_<y>".
    void Init(int x, int y);

    int gridX = 0;
    int gridY = 0;
};

}  // namespace tessary
