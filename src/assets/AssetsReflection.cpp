/*
 * Describes asset types to the class registry so that scripts can read them. The Reflect functions
 * each list what a script sees of one type, through getters that return copies and casts that turn
 * a general AssetObject into its concrete type. RegisterAssetsTypes hands them to the registry,
 * adds the enums, audio classes, pools and components, and last connects the Lua resource lookup
 * to the asset-type table.
 */
#include "assets/AssetsReflection.h"

#include <nlohmann/json.hpp>

#include "assets/AssetBundle.h"
#include "assets/AssetBundleManifest.h"
#include "assets/ModelRotate.h"
#include "assets/PanelSoundTriggers.h"
#include "assets/PoolLooper.h"
#include "assets/RenderTextureManager.h"
#include "assets/ResDefine.h"
#include "assets/ResourceManagerHelper.h"
#include "assets/ResourcesManager.h"
#include "assets/SceneObjectPool.h"
#include "assets/SimpleSceneObjectPool.h"
#include "assets/SoundManager.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/serial/SceneTemplate.h"
#include "script/LuaUtilServices.h"

namespace tessary {

namespace {

// Casts the plain reference first, so an asset of another type gives null before shared_from_this
// is called. That call needs an asset already held by a shared_ptr and throws std::bad_weak_ptr
// otherwise. The result shares ownership with the existing holders, so a script that keeps it
// keeps the asset alive.
template <class T>
std::shared_ptr<T> As(AssetObject& asset) {
    if (!dynamic_cast<T*>(&asset)) return nullptr;
    return std::dynamic_pointer_cast<T>(asset.shared_from_this());
}

// These getters return by value: what a script receives stays valid after the asset is gone.
std::string AddressOf(const AssetObject& asset) { return asset.Address(); }
std::string TypeOfAsset(const AssetObject& asset) { return asset.AssetType(); }
std::string TextOf(const TextAsset& asset) { return asset.Text(); }
// Copies the whole content on each read of "bytes", so a script loop should read the property once
// and keep the result.
std::vector<std::uint8_t> BytesOf(const TextAsset& asset) {
    const auto bytes = asset.Bytes();
    return {bytes.begin(), bytes.end()};
}

void ReflectAssetObject(ClassBuilder<AssetObject>& c) {
    c.Doc("A loaded asset of the content package.");
    c.Property("name", &AssetObject::Name).Doc("file name without folder and extension");
    c.Property("address", &AddressOf).Doc("full address, \"Assets/...\" with extension");
    c.Property("assetType", &TypeOfAsset).Doc("the type it was loaded as (\"text\", \"template\", ...)");
    // Lists and callbacks hand assets out as AssetObject: these give the asset as what it is (nil when
    // it is something else).
    c.Method(
         "AsTextAsset", +[](AssetObject& asset) { return As<TextAsset>(asset); })
        .Doc("a text or bytes asset, or nil");
    c.Method(
         "AsImageAsset", +[](AssetObject& asset) { return As<ImageAsset>(asset); })
        .Doc("a sprite or texture, or nil");
    c.Method(
         "AsDataAsset", +[](AssetObject& asset) { return As<DataAsset>(asset); })
        .Doc("a JSON record, or nil");
    c.Method(
         "AsAudioClip", +[](AssetObject& asset) { return As<AudioClipAsset>(asset); })
        .Doc("an audio clip, or nil");
    c.Method(
         "AsAudioMixer", +[](AssetObject& asset) { return As<AudioMixer>(asset); })
        .Doc("an audio mixer, or nil");
    c.Method(
         "AsTemplateRoot",
         +[](AssetObject& asset) -> SceneObject* {
             // Unlike the shared pointers of the other casts, this plain pointer takes no share in
             // the template's lifetime. A change made through it changes the template's own root.
             auto* prefab = dynamic_cast<SceneTemplate*>(&asset);
             return prefab ? prefab->root() : nullptr;
         })
        .Doc("a template's root object (not a copy), or nil");
}

void ReflectTextAsset(ClassBuilder<TextAsset>& c) {
    c.Base<AssetObject>();
    c.Doc("A text or bytes asset.");
    c.Property("text", &TextOf);
    c.Property("bytes", &BytesOf);
}

void ReflectImageAsset(ClassBuilder<ImageAsset>& c) {
    c.Base<AssetObject>();
    c.Doc("A sprite or texture: decoded pixels.");
    c.Property("width", &ImageAsset::Width);
    c.Property("height", &ImageAsset::Height);
}

void ReflectDataAsset(ClassBuilder<DataAsset>& c) {
    c.Base<AssetObject>();
    c.Doc("A JSON record: a data asset, material, mesh or animation clip.");
    c.Property("recordType", &DataAsset::RecordType).Doc("its \"$type\", or \"\"");
    // Serialises the record anew on each read. With its default settings dump() throws on a string
    // that is not valid UTF-8.
    c.Property(
         "json", +[](const DataAsset& asset) { return asset.Record().dump(); })
        .Doc("the record as JSON text");
}

void ReflectAssetBundleInfo(ClassBuilder<AssetBundleInfo>& c) {
    c.Doc("A loaded bundle of ResourcesManager and its reference count.");
    c.Field("m_AssetBundle", &AssetBundleInfo::m_AssetBundle, kUsageScript);
    c.Field("m_ReferencedCount", &AssetBundleInfo::m_ReferencedCount, kUsageScript);
}

}  // namespace

void RegisterAssetsTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work begins, so a call made during registration returns at once instead of
    // registering everything twice.
    registered = true;
    auto& registry = tessary::ClassRegistry::Instance();
    // The base goes in ahead of the three types that name it in Base<AssetObject>(); keep that
    // order when adding another asset type.
    registry.Register<AssetObject>("AssetObject", &ReflectAssetObject);
    registry.Register<TextAsset>("TextAsset", &ReflectTextAsset);
    registry.Register<ImageAsset>("ImageAsset", &ReflectImageAsset);
    registry.Register<DataAsset>("DataAsset", &ReflectDataAsset);
    RegisterAssetTypeEnum();
    registry.Register<ResDefine>("ResDefine");
    registry.Register<ResourceManagerHelper>("ResourceManagerHelper", &ResourceManagerHelper::Reflect);
    RegisterAssetBundleManifestRecord();
    registry.Register<AssetBundle>("AssetBundle");
    registry.Register<AssetBundleInfo>("AssetBundleInfo", &ReflectAssetBundleInfo);
    RegisterComponent<ResourcesManager>();
    // Sound sources, mixers and the "mixer" asset decoder, then the component built on them.
    tessary::RegisterAudioClasses();
    tessary::RegisterComponent<SoundManager>();
    RegisterComponent<HandlePanelSound>();
    RegisterComponent<OpenPanelSound>();
    RegisterComponent<OnEnableSound>();
    // Pools and render textures.
    registry.Register<SimpleSceneObjectPool>("SimpleSceneObjectPool");
    RegisterComponent<PoolLooper>();
    RegisterPoolStrategyEnum();
    registry.Register<SceneObjectPool>("SceneObjectPool");
    RegisterComponent<RenderTextureManager>();
    RegisterComponent<ModelRotate>();
    // LuaUtil.GetResByType answers from the asset-type table.
    LuaUtilServices::resourceFolderOf = [](int type) {
        // The script's number is cast as it stands, so GetResAb alone decides the answer for a
        // number that matches no AssetType.
        return ResDefine::GetResAb(static_cast<AssetType>(type));
    };
}

}  // namespace tessary
