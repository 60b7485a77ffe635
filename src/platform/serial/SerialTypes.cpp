/*
 * Makes the scene classes, AssetRef and the template asset type known to reflection and to an
 * asset registry.
 */
#include "platform/serial/SerialTypes.h"

#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/serial/AssetRef.h"
#include "platform/serial/TemplateAssetType.h"

namespace tessary {

void RegisterSerialClasses() {
    // Per process, not per registry: a second registry still gets the asset type, while the
    // classes are registered once.
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterSceneClasses();
    ClassRegistry::Instance().Register<AssetRef>("AssetRef");
}

void RegisterSerialTypes(AssetTypeRegistry& registry) {
    RegisterSerialClasses();
    RegisterTemplateAssetType(registry);
}

void RegisterSerialTypes() { RegisterSerialTypes(AssetTypeRegistry::Default()); }

}  // namespace tessary
