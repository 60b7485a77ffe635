#include "PackSteps.h"

#include <memory>

#include "script/LuaCodeSourcesStep.h"

namespace tessary {

void RegisterPackSteps(ContentBuilder& builder) {
    // The script repository (Assets/LuaAssets/LuaCodeSources.asset), when the configuration has
    // "extensions": {"luaScripts": {...}}.
    builder.AddStep(std::make_unique<LuaCodeSourcesStep>());
}

}  // namespace tessary
