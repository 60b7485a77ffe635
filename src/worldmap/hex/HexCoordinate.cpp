/*
 * Converts between offset cells, axial coordinates and grid-local positions, and measures
 * distance. FromPosition undoes ToPosition at cell centres; both read the shared radii of
 * HexMetrics, so the same coordinate lands elsewhere once those change. Input that FromPosition
 * rejects is logged and gives (0, 0), which is also a real coordinate, so the result alone does
 * not show a failure.
 */
#include "worldmap/hex/HexCoordinate.h"

#include <cmath>
#include <cstdlib>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary {

// Column 3 of row 5 becomes (1, 5), as 5 / 2 is 2; HexGrid::GetCell adds the same z / 2 back.
HexCoordinate HexCoordinate::FromOffsetCoordinate(int x, int z) { return {x - z / 2, z}; }

HexCoordinate HexCoordinate::FromPosition(const Vector3& position) {
    const float inner = HexMetrics::InnerRadius;
    const float outer = HexMetrics::OuterRadius;
    // A non-positive (or non-finite) radius would divide by zero or mirror the map: no map is loaded.
    if (!(inner > 0.0f) || !(outer > 0.0f) || !std::isfinite(inner) || !std::isfinite(outer)) {
        Log::ErrorF("HexCoordinate.FromPosition: radii must be positive (outer {0}, inner {1})", outer, inner);
        return {0, 0};
    }
    // This inverts ToPosition: fx equals x + z / 2 and offset equals z / 2, so their difference is
    // the axial x.
    const double fx = position.x / (2.0 * inner);
    const double offset = position.z / (3.0 * outer);
    const double X = fx - offset;
    const double Y = -fx - offset;
    const double Z = -X - Y;
    // Z is computed from X and Y, so this test also catches a Y that is not finite.
    if (!std::isfinite(X) || !std::isfinite(Z)) {
        Log::ErrorF("HexCoordinate.FromPosition: position is not finite ({0}, {1})", position.x, position.z);
        return {0, 0};
    }
    // Nearest integer with halves to even (the default rounding mode).
    double iX = std::nearbyint(X);
    double iY = std::nearbyint(Y);
    double iZ = std::nearbyint(Z);
    // Rounding each component alone can break the zero sum, so the one with the largest error is
    // rebuilt from the others. For (0.4, 0.3, -0.7) the rounded sum is -1 and X is furthest off,
    // so iX becomes 1 and the result is (1, -1). A worst Y needs no repair, since it is not
    // returned.
    if (iX + iY + iZ != 0.0) {
        const double dX = std::abs(iX - X);
        const double dY = std::abs(iY - Y);
        const double dZ = std::abs(iZ - Z);
        if (dX > dY && dX > dZ) {
            iX = -iY - iZ;
        } else if (dZ > dY) {
            iZ = -iX - iY;
        }
    }
    constexpr double kLimit = 2147483647.0;
    // Converting a double outside the int range is undefined, so the limit is tested before the
    // casts.
    if (std::abs(iX) > kLimit || std::abs(iZ) > kLimit) {
        Log::ErrorF("HexCoordinate.FromPosition: position out of range ({0}, {1})", position.x, position.z);
        return {0, 0};
    }
    return {static_cast<int>(iX), static_cast<int>(iZ)};
}

int HexCoordinate::DistanceTo(const HexCoordinate& other) const {
    const long long d = std::llabs(static_cast<long long>(x) - other.x) + std::llabs(static_cast<long long>(z) - other.z);
    return static_cast<int>(d / 2);
}

// Each row moves the centre half a cell right: (0, 1) lies at x = inner radius, z = 1.5 times the
// outer radius.
Vector3 HexCoordinate::ToPosition() const {
    return {(static_cast<float>(x) + static_cast<float>(z) * 0.5f) * 2.0f * HexMetrics::InnerRadius, 0.0f,
            static_cast<float>(z) * 1.5f * HexMetrics::OuterRadius};
}

void HexCoordinate::Reflect(ClassBuilder<HexCoordinate>& c) {
    c.ValueType().Doc("An axial hex coordinate (x, z); the cube component -x - z is implied.");
    c.Constructor<>();
    c.Constructor<int, int>().Args({"x", "z"});
    c.Field("x", &HexCoordinate::x);
    c.Field("z", &HexCoordinate::z);
    c.StaticMethod("FromOffsetCoordinate", &HexCoordinate::FromOffsetCoordinate)
        .Args({"x", "z"})
        .Doc("offset column and row (odd rows shifted right) to axial");
    c.StaticMethod("FromPosition", &HexCoordinate::FromPosition)
        .Args({"position"})
        .Doc("the hexagon containing a grid-local position; (0, 0) with an error when no map is loaded");
    c.Method("DistanceTo", &HexCoordinate::DistanceTo).Args({"other"});
    c.Method("ToPosition", &HexCoordinate::ToPosition).Doc("cell centre in grid-local space");
    c.Method("ToString", &HexCoordinate::ToString);
}

}  // namespace tessary
