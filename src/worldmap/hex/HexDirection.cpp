/*
 * Steps around the hexagon's edges by arithmetic on the enum values 0 to 5. Each lookup calls
 * IsValid first, because a HexDirection can hold any int through a cast. Reflect registers the
 * hex_script forms, which take and return plain integers, in place of these functions.
 */
#include "worldmap/hex/HexDirection.h"

#include "platform/reflect/ClassBuilder.h"
#include "worldmap/hex/HexScriptOptional.h"

namespace tessary {

std::optional<HexDirection> HexDirectionExtension::Next(HexDirection d) {
    if (!IsValid(d)) return std::nullopt;
    return d == HexDirection::NW ? HexDirection::NE : static_cast<HexDirection>(static_cast<int>(d) + 1);
}

std::optional<HexDirection> HexDirectionExtension::Previous(HexDirection d) {
    if (!IsValid(d)) return std::nullopt;
    return d == HexDirection::NE ? HexDirection::NW : static_cast<HexDirection>(static_cast<int>(d) - 1);
}

// Opposite edges are three apart: E (1) gives W (4) and NW (5) gives SE (2). HexCellTable relies
// on the same pairing with (d + 3) % 6.
std::optional<HexDirection> HexDirectionExtension::Opposite(HexDirection d) {
    if (!IsValid(d)) return std::nullopt;
    const int v = static_cast<int>(d);
    return static_cast<HexDirection>(v < 3 ? v + 3 : v - 3);
}

void HexDirectionExtension::Reflect(ClassBuilder<HexDirectionExtension>& c) {
    c.Doc("Operations on HexDirection values; a value outside 0-5 gives nil.");
    c.RawStaticMethod("Next", &hex_script::Next, {{"direction", "integer"}}, {"integer?"}).Doc("NW wraps to NE");
    c.RawStaticMethod("Previous", &hex_script::Previous, {{"direction", "integer"}}, {"integer?"})
        .Doc("NE wraps to NW");
    c.RawStaticMethod("Opposite", &hex_script::Opposite, {{"direction", "integer"}}, {"integer?"});
}

}  // namespace tessary
