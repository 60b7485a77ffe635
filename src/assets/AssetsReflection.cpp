#include "assets/AssetsReflection.h"

#include "assets/ResourceManagerHelper.h"
#include "assets/SoundManager.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {

namespace {

std::string AddressOf(const AssetObject& asset) { return asset.Address(); }
std::string TypeOfAsset(const AssetObject& asset) { return asset.AssetType(); }
std::string TextOf(const TextAsset& asset) { return asset.Text(); }
std::vector<std::uint8_t> BytesOf(const TextAsset& asset) {
    const auto bytes = asset.Bytes();
    return {bytes.begin(), bytes.end()};
}

void ReflectAssetObject(ClassBuilder<AssetObject>& c) {
    c.Doc("A loaded asset of the content package.");
    c.Property("name", &AssetObject::Name).Doc("file name without folder and extension");
    c.Property("address", &AddressOf).Doc("full address, \"Assets/...\" with extension");
    c.Property("assetType", &TypeOfAsset).Doc("the type it was loaded as (\"text\", \"template\", ...)");
}

void ReflectTextAsset(ClassBuilder<TextAsset>& c) {
    c.Base<AssetObject>();
    c.Doc("A text or bytes asset.");
    c.Property("text", &TextOf);
    c.Property("bytes", &BytesOf);
}

}  // namespace

void RegisterAssetsTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    auto& registry = tessary::ClassRegistry::Instance();
    registry.Register<AssetObject>("AssetObject", &ReflectAssetObject);
    registry.Register<TextAsset>("TextAsset", &ReflectTextAsset);
    registry.Register<ResourceManagerHelper>("ResourceManagerHelper", &ResourceManagerHelper::Reflect);
    // Sound sources, mixers and the "mixer" asset decoder, then the component built on them.
    tessary::RegisterAudioClasses();
    tessary::RegisterComponent<SoundManager>();
}

}  // namespace tessary
