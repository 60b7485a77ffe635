/*
 * Replaces map descriptions in the content plan with the map files built from them. Run first
 * collects the matching assets, then converts each one and adds the result as a generated asset,
 * and finally removes the descriptions. The first failure stops the step with the asset's address
 * in the error.
 */
#include "worldmap/hex/HexMapDescriptionStep.h"

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "worldmap/hex/HexMapDescription.h"
#include "worldmap/hex/SLGMapData.h"

namespace tessary {
namespace {

constexpr std::size_t kMaxDescriptionFile = 1 << 20;

bool ReadDescription(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (text.size() > kMaxDescriptionFile) {
        error = path + ": a map description is at most 1 MB";
        return false;
    }
    return true;
}

}  // namespace

bool HexMapDescriptionStep::Run(PackContext& context, std::string& error) {
    // Without its entry in the configuration the step succeeds and changes nothing.
    if (context.Extension(kName).is_null()) return true;
    struct Found {
        std::string bundle;
        std::vector<std::string> tags;
        PlannedAsset asset;
    };
    // Matches are copied out first, because adding assets to the plan during a walk over its
    // bundles could invalidate the references in use.
    std::vector<Found> found;
    for (const PlannedBundle& bundle : context.plan.bundles) {
        for (const PlannedAsset& asset : bundle.assets) {
            // The strict size test demands a name before the suffix.
            if (!asset.isGenerated && asset.address.size() > kSuffix.size() && asset.address.ends_with(kSuffix)) {
                found.push_back({bundle.name, bundle.tags, asset});
            }
        }
    }
    std::set<std::string> descriptions;
    for (const Found& f : found) {
        std::string text;
        SLGMapData map;
        if (!ReadDescription(f.asset.sourcePath, text, error) || !BuildMapFromDescription(text, map, error)) {
            error = "hexMaps: " + f.asset.address + ": " + error;
            return false;
        }
        // "maps/a.hexmap.json" becomes "maps/a.json".
        const std::string target = f.asset.address.substr(0, f.asset.address.size() - kSuffix.size()) + ".json";
        const std::string file = WriteSLGMapData(map);
        if (!context.plan.AddGeneratedAsset(f.bundle, f.tags, target, "text", std::vector<uint8_t>(file.begin(), file.end()),
                                            error)) {
            error = "hexMaps: " + f.asset.address + ": " + error;
            return false;
        }
        descriptions.insert(f.asset.address);
    }
    context.plan.RemoveAssetsIf([&](const PlannedAsset& a) { return !a.isGenerated && descriptions.count(a.address); });
    return true;
}

}  // namespace tessary
