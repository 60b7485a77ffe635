/*
 * Looks the layer up by name on each call, caching nothing.
 */
#include "actors/DefineMove.h"

#include "platform/scene/TagLayerRegistry.h"

namespace tessary {

int DefineMove::GroundLayerMask() { return LayerRegistry::NameToLayer(GroundLayerName); }

}  // namespace tessary
