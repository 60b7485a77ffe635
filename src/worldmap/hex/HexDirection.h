#pragma once
// HexDirection: the six edges of a pointy-topped hexagon, clockwise from the upper-right edge.
// Direction d names the edge from corner d to corner d + 1.
#include <optional>

namespace tessary {

template <class T>
class ClassBuilder;

enum class HexDirection : int { NE = 0, E = 1, SE = 2, SW = 3, W = 4, NW = 5 };

struct HexDirectionExtension {
    // True for the six named values; every lookup by direction gives nothing for other values.
    static bool IsValid(HexDirection d) { return static_cast<int>(d) >= 0 && static_cast<int>(d) <= 5; }
    // Next / Previous / Opposite of a value outside 0-5 is none.
    static std::optional<HexDirection> Next(HexDirection d);
    static std::optional<HexDirection> Previous(HexDirection d);
    static std::optional<HexDirection> Opposite(HexDirection d);

    static void Reflect(ClassBuilder<HexDirectionExtension>& c);
};

}  // namespace tessary
