#pragma once
// The pack steps tessary-pack runs between planning and writing, in order.
#include "platform/assetpkg/pack/ContentBuilder.h"

namespace tessary {

// Adds every step of the content build to `builder`. A new step (the script
// repository's LuaCodeSources.asset, for instance) is one more line here; it
// reads its settings from the pack configuration's "extensions" section.
void RegisterPackSteps(ContentBuilder& builder);

}  // namespace tessary
