/*
 * Gives a tile object its board coordinate and a matching name; DiamondGridManager calls Init on
 * each copy that has this component, and writing the fields directly does not rename the object.
 */
#include "worldmap/tiles/DiamondTile.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

void DiamondTile::Init(int x, int y) {
    gridX = x;
    gridY = y;
    SetName(Format("Tile_{0}_{1}", x, y));
}

void DiamondTile::Reflect(ClassBuilder<DiamondTile>& c) {
    c.Doc("The board coordinate of a diamond-board tile.");
    c.Field("gridX", &DiamondTile::gridX);
    c.Field("gridY", &DiamondTile::gridY);
    c.Method("Init", &DiamondTile::Init).Args({"x", "y"});
}

}  // namespace tessary
