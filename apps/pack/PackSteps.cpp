#include "PackSteps.h"

#include <memory>

#include "assets/BundleManifestStep.h"
#include "script/LuaCodeSourcesStep.h"
#include "worldmap/hex/HexMapDescriptionStep.h"

namespace tessary {

void RegisterPackSteps(ContentBuilder& builder) {
    // The script repository (Assets/LuaAssets/LuaCodeSources.asset), when the configuration has
    // "extensions": {"luaScripts": {...}}.
    builder.AddStep(std::make_unique<LuaCodeSourcesStep>());
    // World-map files from map descriptions (*.hexmap.json), when it has "extensions": {"hexMaps": {}};
    // before the bundle-name manifest, so that it lists the maps.
    builder.AddStep(std::make_unique<HexMapDescriptionStep>());
    // ResourcesManager's bundle-name manifest, when it has "extensions": {"bundleManifest": {...}}; after
    // the other steps, so it lists what they leave.
    builder.AddStep(std::make_unique<BundleManifestStep>());
}

}  // namespace tessary
