/*
 * Holds the hexagon measures shared by block placement, lookup and drawing, and derives corner
 * offsets from them. The getters read the stored corners, not the radii, so RefreshCorners has to
 * follow every change of a radius. Offsets are relative to the cell's centre.
 */
#include "worldmap/hex/HexMetrics.h"

#include "platform/reflect/ClassBuilder.h"
#include "worldmap/hex/HexScriptOptional.h"

namespace tessary {

void HexMetrics::RefreshCorners() {
    const float R = OuterRadius;
    const float r = InnerRadius;
    // Starts at the corner on +z and goes clockwise seen from above. With R = 1 and r = 0.866,
    // corner 1 is (0.866, 0, 0.5). The inner radius is used as given, not derived from the outer
    // one.
    Corners = {Vector3{0, 0, R},         Vector3{r, 0, 0.5f * R},  Vector3{r, 0, -0.5f * R},
               Vector3{0, 0, -R},        Vector3{-r, 0, -0.5f * R}, Vector3{-r, 0, 0.5f * R},
               Vector3{0, 0, R}};
}

std::optional<Vector3> HexMetrics::GetFirstCorner(HexDirection direction) {
    // The check comes before the array access, since a script can pass any integer as a direction.
    if (!HexDirectionExtension::IsValid(direction)) return std::nullopt;
    return Corners[static_cast<int>(direction)];
}

// An edge ends where the next direction's edge begins, so its second corner is the first corner of
// Next(direction).
std::optional<Vector3> HexMetrics::GetSecondCorner(HexDirection direction) {
    const auto next = HexDirectionExtension::Next(direction);
    if (!next) return std::nullopt;
    return Corners[static_cast<int>(*next)];
}

std::optional<Vector3> HexMetrics::GetFirstSolidCorner(HexDirection direction) {
    auto corner = GetFirstCorner(direction);
    // Scaling about the centre shrinks the hexagon evenly: at 0.95, a corner at z = 2 moves to
    // 1.9, which leaves the gap between neighbours.
    if (corner) *corner = *corner * SolidFactor;
    return corner;
}

std::optional<Vector3> HexMetrics::GetSecondSolidCorner(HexDirection direction) {
    auto corner = GetSecondCorner(direction);
    if (corner) *corner = *corner * SolidFactor;
    return corner;
}

namespace {
float SolidFactorValue() { return HexMetrics::SolidFactor; }
std::array<Vector3, 7> CornersValue() { return HexMetrics::Corners; }
}  // namespace

void HexMetrics::Reflect(ClassBuilder<HexMetrics>& c) {
    c.Doc("Radii and corner offsets of the loaded map's hexagons (pointy-topped, in the x-z plane).");
    c.StaticField("Width", &HexMetrics::Width).Doc("overall map width from the map description");
    c.StaticField("Height", &HexMetrics::Height).Doc("overall map height from the map description");
    c.StaticField("OuterRadius", &HexMetrics::OuterRadius).Doc("centre-to-corner distance");
    c.StaticField("InnerRadius", &HexMetrics::InnerRadius).Doc("centre-to-edge distance");
    c.StaticProperty("SolidFactor", &SolidFactorValue).Doc("scale of the drawn hexagon, 0.95");
    c.StaticProperty("Corners", &CornersValue).Doc("the seven corner offsets (corner 6 repeats corner 0)");
    c.StaticMethod("RefreshCorners", &HexMetrics::RefreshCorners).Doc("rebuild Corners after the radii change");
    c.RawStaticMethod("GetFirstCorner", &hex_script::GetFirstCorner, {{"direction", "integer"}}, {"Vector3?"});
    c.RawStaticMethod("GetSecondCorner", &hex_script::GetSecondCorner, {{"direction", "integer"}}, {"Vector3?"});
    c.RawStaticMethod("GetFirstSolidCorner", &hex_script::GetFirstSolidCorner, {{"direction", "integer"}}, {"Vector3?"});
    c.RawStaticMethod("GetSecondSolidCorner", &hex_script::GetSecondSolidCorner, {{"direction", "integer"}}, {"Vector3?"});
}

}  // namespace tessary
