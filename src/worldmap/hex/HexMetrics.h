#pragma once
// HexMetrics: the radii and corner offsets shared by every hex conversion of the loaded map.
// The map loader sets the radii and calls RefreshCorners; until then everything is zero.
#include <array>
#include <optional>

#include "platform/math/Vector3.h"
#include "worldmap/hex/HexDirection.h"

namespace tessary {

struct HexMetrics {
    static inline int Width = 0;
    static inline int Height = 0;
    static inline float OuterRadius = 0.0f;
    static inline float InnerRadius = 0.0f;
    static constexpr float SolidFactor = 0.95f;
    // Corner 0 is the top corner, then clockwise; corner 6 repeats corner 0 to close the ring.
    static inline std::array<Vector3, 7> Corners{};

    static void RefreshCorners();
    // Corner lookups give none for a direction outside 0-5.
    static std::optional<Vector3> GetFirstCorner(HexDirection direction);
    static std::optional<Vector3> GetSecondCorner(HexDirection direction);
    static std::optional<Vector3> GetFirstSolidCorner(HexDirection direction);
    static std::optional<Vector3> GetSecondSolidCorner(HexDirection direction);

    static void Reflect(ClassBuilder<HexMetrics>& c);
};

}  // namespace tessary
