#pragma once
// The project's tags and layers (process-wide, like project settings).
//
// Tags: "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player" and "GameController"
// are built in; games add their own (e.g. "UITag") with TagRegistry::Add before using them.
// Layers: 32 slots; 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI" are
// built in; SetLayerName names the others (3 and 6..31).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class TagRegistry {
public:
    static constexpr std::string_view kUntagged = "Untagged";

    // Adding an existing tag or an empty one does nothing.
    static void Add(std::string_view tag);
    static bool IsDefined(std::string_view tag);
    static std::vector<std::string> All();
    // Back to the built-in tags only (tests).
    static void Reset();
};

class LayerRegistry {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kUI = 5;

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or an index outside 0..31.
    static std::string LayerToName(int layer);
    // Names a user layer (3, 6..31); built-in layers and bad indices log an error.
    static bool SetLayerName(int layer, std::string_view name);
    // Back to the built-in names only (tests).
    static void Reset();
};

// A bit mask of layers, as ray casts and cameras take them.
struct LayerMask {
    std::uint32_t value = 0;

    // Bits of the named layers; unknown names are skipped.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static LayerMask Everything() { return {0xFFFFFFFFu}; }
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
};

}  // namespace tessary
