/*
 * Keeps the process-wide asset resolver in one slot and describes AssetRef to reflection.
 */
#include "platform/serial/AssetRef.h"

#include "platform/reflect/ClassBuilder.h"

namespace tessary {
namespace {

// The slot is built on first use, so a resolver can be installed during static initialisation.
// Until then it is an empty function.
AssetResolver& DefaultResolverSlot() {
    static AssetResolver resolver;
    return resolver;
}

}  // namespace

void SetDefaultAssetResolver(AssetResolver resolver) { DefaultResolverSlot() = std::move(resolver); }

const AssetResolver& DefaultAssetResolver() { return DefaultResolverSlot(); }

void AssetRef::Reflect(ClassBuilder<AssetRef>& c) {
    c.ValueType().Doc("A reference to an asset by address.");
    c.Field("asset", &AssetRef::asset).Doc("the address, e.g. \"Assets/UI/Icons/Star.png\"; empty: none");
}

}  // namespace tessary
