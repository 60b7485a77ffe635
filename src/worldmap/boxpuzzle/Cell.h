#pragma once
// Cell: one board cell of the puzzle editor - an image among its children that shows the piece
// standing on the cell. The piece is remembered so a redraw with the same piece changes nothing.
#include <memory>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "worldmap/boxpuzzle/BoxAssetType.h"
#include "worldmap/tiles/GridPoint.h"

namespace tessary {
class Image;
class Sprite;
}  // namespace tessary

namespace tessary::LittleGame {

class Cell : public Behaviour {
    TESSARY_COMPONENT(Cell, Behaviour)

public:
    static inline GridPoint CellSize{48, 48};

    static void Reflect(ClassBuilder<Cell>& c);

    // Shows the sprite when the piece differs from the one shown.
    void SetSprite(AssetType type, std::shared_ptr<Sprite> sprite);
    // Shows the sprite.
    void SetSprite(std::shared_ptr<Sprite> sprite);

    // -1 until a piece is shown.
    int assetType() const { return _type; }
    Image* image();

    Handle<Image> _img;
    int _type = -1;

protected:
    void Awake() override { image(); }
};

}  // namespace tessary::LittleGame
