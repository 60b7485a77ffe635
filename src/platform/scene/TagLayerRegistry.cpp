/*
 * Keeps the process-wide tag list and the table of 32 layer names, and turns layer names into
 * indices and bit masks. Both live in function-local statics that start as copies of the built-in
 * sets, so they are ready on first use, even during static initialisation, and Reset only has to
 * assign the built-ins again.
 */
#include "platform/scene/TagLayerRegistry.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tessary {
namespace {

const std::vector<std::string>& BuiltInTags() {
    static const std::vector<std::string> tags{"Untagged",   "Respawn", "Finish",        "EditorOnly",
                                               "MainCamera", "Player",  "GameController"};
    return tags;
}

std::vector<std::string>& Tags() {
    static std::vector<std::string> tags = BuiltInTags();
    return tags;
}

std::array<std::string, LayerRegistry::kLayerCount> BuiltInLayers() {
    std::array<std::string, LayerRegistry::kLayerCount> layers;
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    return layers;
}

std::array<std::string, LayerRegistry::kLayerCount>& Layers() {
    static std::array<std::string, LayerRegistry::kLayerCount> layers = BuiltInLayers();
    return layers;
}

// Must list the same slots as BuiltInLayers; SetLayerName relies on it to refuse renaming them.
bool IsBuiltInLayer(int layer) { return layer == 0 || layer == 1 || layer == 2 || layer == 4 || layer == 5; }

}  // namespace

void TagRegistry::Add(std::string_view tag) {
    // The check keeps each tag in the list once.
    if (tag.empty() || IsDefined(tag)) return;
    Tags().emplace_back(tag);
}

bool TagRegistry::IsDefined(std::string_view tag) {
    const auto& tags = Tags();
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

std::vector<std::string> TagRegistry::All() { return Tags(); }

void TagRegistry::Reset() { Tags() = BuiltInTags(); }

int LayerRegistry::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // unnamed slot, 3 by default.
    if (name.empty()) return -1;
    const auto& layers = Layers();
    for (int i = 0; i < kLayerCount; ++i) {
        // The lowest index wins when two layers have the same name, since SetLayerName does not
        // check for duplicates.
        if (layers[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerRegistry::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Layers()[static_cast<std::size_t>(layer)];
}

bool LayerRegistry::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount || IsBuiltInLayer(layer)) {
        Log::Error(Format("Layer {0} cannot be renamed (built-in or out of range 0..31)", layer));
        return false;
    }
    // An empty name is accepted and makes the slot unnamed again.
    Layers()[static_cast<std::size_t>(layer)] = std::string(name);
    return true;
}

void LayerRegistry::Reset() { Layers() = BuiltInLayers(); }

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names) {
        const int layer = LayerRegistry::NameToLayer(name);
        // "Default" and "UI" give 1 << 0 | 1 << 5 = 33. The literal is unsigned so that layer 31
        // can use the top bit.
        if (layer >= 0) mask.value |= 1u << layer;
    }
    return mask;
}

}  // namespace tessary
