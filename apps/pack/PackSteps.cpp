#include "PackSteps.h"

#include <memory>

#include "assets/BundleManifestStep.h"
#include "script/LuaCodeSourcesStep.h"

namespace tessary {

void RegisterPackSteps(ContentBuilder& builder) {
    // The script repository (Assets/LuaAssets/LuaCodeSources.asset), when the configuration has
    // "extensions": {"luaScripts": {...}}.
    builder.AddStep(std::make_unique<LuaCodeSourcesStep>());
    // ResourcesManager's bundle-name manifest, when it has "extensions": {"bundleManifest": {...}}; after
    // the script step, so it lists what that step leaves.
    builder.AddStep(std::make_unique<BundleManifestStep>());
}

}  // namespace tessary
