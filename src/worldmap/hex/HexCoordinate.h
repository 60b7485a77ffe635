#pragma once
// HexCoordinate: an axial hex coordinate (x, z); the third cube component, -x - z, is implied.
#include <string>

#include "platform/math/Vector3.h"

namespace tessary {

template <class T>
class ClassBuilder;

struct HexCoordinate {
    int x = 0;
    int z = 0;

    HexCoordinate() = default;
    HexCoordinate(int x_, int z_) : x(x_), z(z_) {}

    // Offset (column, row) with odd rows shifted half a cell right -> axial; z / 2 rounds toward zero.
    static HexCoordinate FromOffsetCoordinate(int x, int z);
    // The hexagon containing a grid-local position, using the radii of HexMetrics. With a radius that
    // is not positive (no map loaded) it logs an error and gives (0, 0).
    static HexCoordinate FromPosition(const Vector3& position);
    // (|dx| + |dz|) / 2 in integer division: the map's own distance measure.
    int DistanceTo(const HexCoordinate& other) const;
    // Centre of the cell in grid-local space.
    Vector3 ToPosition() const;

    friend bool operator==(const HexCoordinate&, const HexCoordinate&) = default;
    std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(z) + ")"; }

    static void Reflect(ClassBuilder<HexCoordinate>& c);
};

}  // namespace tessary
