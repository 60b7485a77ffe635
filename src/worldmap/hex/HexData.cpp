/*
 * Describes the nested map data, cells inside blocks inside a map, to the reflection builder under
 * the C++ field names. The sizes are plain fields beside the lists, so setting one does not resize
 * the other.
 */
#include "worldmap/hex/HexData.h"

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

void HexCellItem::Reflect(ClassBuilder<HexCellItem>& c) {
    c.ValueType().Doc("One cell of a map description: axial coordinate and event layers.");
    c.Constructor<>();
    c.Field("Coordinate", &HexCellItem::Coordinate);
    c.Field("LayersData", &HexCellItem::LayersData);
}

void HexGridItem::Reflect(ClassBuilder<HexGridItem>& c) {
    c.ValueType().Doc("One block of a map description; cells row by row.");
    c.Constructor<>();
    // With CellWidth 4, the cell at x 2, z 1 is item 6.
    c.Field("HexCellItems", &HexGridItem::HexCellItems).Doc("index z * CellWidth + x");
    c.Field("CellWidth", &HexGridItem::CellWidth);
    c.Field("CellHeight", &HexGridItem::CellHeight);
}

void HexData::Reflect(ClassBuilder<HexData>& c) {
    c.ValueType().Doc("A map description ready to build: the block table and the hexagon radii.");
    c.Constructor<>();
    // Columns come first here, unlike the cells within a block: [2][0] is the third column's first
    // block.
    c.Field("HexGridItems", &HexData::HexGridItems).Doc("[w][h]: block column, then block row");
    c.Field("Width", &HexData::Width);
    c.Field("Height", &HexData::Height);
    c.Field("OuterRadius", &HexData::OuterRadius);
    c.Field("InnerRadius", &HexData::InnerRadius);
}

}  // namespace tessary
