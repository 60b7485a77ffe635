/*
 * Binds the tile's plain fields to the class builder through member pointers, each under its own
 * name, while customData goes through a getter and setter pair.
 */
#include "worldmap/tiles/SquareTile.h"

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

void SquareTile::Reflect(ClassBuilder<SquareTile>& c) {
    c.Doc("One tile of a square board.");
    c.Field("gridX", &SquareTile::gridX).Doc("row");
    c.Field("gridY", &SquareTile::gridY).Doc("column");
    c.Field("size", &SquareTile::size);
    c.Field("go", &SquareTile::go).Doc("the tile's scene object");
    c.Field("name", &SquareTile::name);
    // The getter hands out a LuaTable by value; the setter takes one by value and moves it into
    // the tile.
    c.Property(
         "customData", +[](const SquareTile& t) { return t.customData; },
         +[](SquareTile& t, LuaTable data) { t.customData = std::move(data); })
        .Doc("a table the scripts attach to the tile");
}

}  // namespace tessary
