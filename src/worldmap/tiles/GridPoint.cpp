/*
 * Exposes the integer pair to scripts as a value type, built as (0, 0) or from two ints.
 */
#include "worldmap/tiles/GridPoint.h"

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

void GridPoint::Reflect(ClassBuilder<GridPoint>& c) {
    c.ValueType().Doc("An integer (x, y) pair.");
    c.Constructor<>();
    c.Constructor<int, int>().Args({"x", "y"});
    c.Field("x", &GridPoint::x);
    c.Field("y", &GridPoint::y);
    c.Method("ToString", &GridPoint::ToString);
}

}  // namespace tessary
