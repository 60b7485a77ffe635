#pragma once
// ResourcesManager: bundles by bundle name, with the dependency table of the bundle-name manifest
// (AssetBundleManifest) and a reference count per loaded bundle (AssetBundleInfo).
//
//   path "Build/UI/Bag" -> bundle "build_ui_bag.vexa3d" (lower case, "/" -> "_", ApplicationConst.ExtName)
//
//   m_LoadedAssetBundles   bundle name -> {bundle, count}; a load counts one, an unload takes one away
//   m_Dependencies         bundle name -> its dependencies (preferred variants), remembered on load
//   m_LoadRequests         bundle name -> pending asynchronous requests, served in call order by one
//                          load task per bundle
//
// Loading a bundle loads its dependencies first (each dependency counts one more per load of the
// bundle); unloading it gives those references back. A bundle is unloaded, with the assets loaded
// from it, when its count reaches 0 and no request waits for it. Counts never go below 0: an unload
// of a bundle that is not loaded does nothing, and an unload that would take away a reference a
// loaded dependant holds is refused with a warning. A bundle that cannot be opened is not recorded;
// the requests that waited for it are each answered once with an empty array.
//
// Bundles are content folders of the default package: their assets load through the package
// service, which reads them from the downloaded cache or the built-in content (the order
// m_BaseDownloadingURL names). The manifest is the data asset
// "Assets/<ApplicationConst.AssetDir>/AssetBundleManifest.asset" that tessary-pack writes.
//
// Main thread only. Load tasks run on the component: destroying it stops them (their pending
// requests are dropped with it, script functions released).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assets/AssetsManager.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"
#include "platform/tasks/Task.h"

namespace tessary {
class AssetBundle;
class AssetBundleManifest;
template <class T>
class ClassBuilder;
}  // namespace tessary

namespace tessary {

struct AssetBundleInfo {
    std::shared_ptr<AssetBundle> m_AssetBundle;
    std::int32_t m_ReferencedCount = 0;
};

struct LoadAssetRequest {
    std::string assetType;  // the package's type name ("template", "sprite", ...); "" as packed
    std::vector<std::string> assetNames;
    LuaFunction luaFunc;
    AssetArrayAction sharpFunc;
};

class ResourcesManager : public Behaviour {
    TESSARY_COMPONENT(ResourcesManager, Behaviour)

public:
    // The data asset holding the bundle-name manifest, inside the manifest bundle's folder.
    static constexpr const char* kManifestAssetName = "AssetBundleManifest.asset";

    // The component created last (null once it is destroyed).
    static inline Handle<ResourcesManager> instance;
    static ResourcesManager* GetInstance() { return instance.TryGet(); }

    std::string m_BaseDownloadingURL;
    std::vector<std::string> m_Variants;
    std::shared_ptr<AssetBundleManifest> manifest;
    std::shared_ptr<AssetBundle> shared;
    std::shared_ptr<AssetBundle> assetbundle;
    std::map<std::string, std::vector<std::string>> m_Dependencies;
    std::map<std::string, AssetBundleInfo> m_LoadedAssetBundles;
    std::map<std::string, std::vector<LoadAssetRequest>> m_LoadRequests;

    // "Build/UI/Bag" -> "build_ui_bag" + ApplicationConst.ExtName (see the file comment).
    static std::string BundleNameOf(const std::string& path);

    // Sets m_BaseDownloadingURL; in bundle mode loads the manifest bundle and its manifest (an error
    // is logged when it is missing or invalid, and bundles then cannot be found). Outside bundle mode
    // it only waits one frame.
    Task Initialize();
    // Loads the bundle (and its dependencies) synchronously, counting one reference; null (logged)
    // when it cannot be opened. `mainAb` is not used.
    std::shared_ptr<AssetBundle> LoadAssetBundle(const std::string& abName, bool mainAb = false);
    // Takes one reference away (and one from each remembered dependency). `isThorough` is not used.
    void UnloadAssetBundle(const std::string& abName, bool isThorough = false);
    // Bundle mode only: UnloadAssetBundle of the bundle of `pathName`.
    void UnloadAsset(const std::string& pathName);
    // Bundle mode only: loads the bundle of `pathName` (one reference) and the asset from it; null
    // with "LoadAsset ERR=<why>". Outside bundle mode: "LoadAssetAtPath只能在Editor模式下使用！".
    std::shared_ptr<AssetObject> LoadAsset(const std::string& assetType, const std::string& pathName,
                                           const std::string& assetName);
    // Loads the names from the bundle `abName` in a later frame and calls `action`, then `func`, once
    // with the assets in name order (null for a missing name; an empty array when the bundle could not
    // be loaded). Outside bundle mode both are called at once with an empty array.
    void LoadAssetAsyns(const std::string& assetType, const std::string& abName,
                        const std::vector<std::string>& assetNames, AssetArrayAction action,
                        LuaFunction func);

    // The count of a loaded bundle, 0 when it is not loaded.
    std::int32_t GetReferencedCount(const std::string& abName) const;
    bool IsLoaded(const std::string& abName) const;
    std::size_t PendingRequestCount(const std::string& abName) const;

    static void Reflect(ClassBuilder<ResourcesManager>& c);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<AssetBundle> OpenBundle(const std::string& name, std::string& error) const;
    void LoadDependencies(const std::string& name);
    std::string PreferredVariant(const std::string& name) const;
    bool IsLoadedWithDependencies(const std::string& name) const;
    // Every remembered dependency of `name` is loaded (true when none is remembered).
    bool DependenciesLoaded(const std::string& name) const;
    // References the loaded dependants of `name` hold on it.
    std::int64_t DependantReferences(const std::string& name) const;
    bool Decrease(const std::string& name);
    void Forget(const std::string& name);
    void AnswerDropped(const std::string& name);

    Task LoadTask(std::string name);
    Task BundleTask(std::string name, std::string assetType);

    std::set<std::string> opening_;  // bundles whose bundle task is in flight
};

}  // namespace tessary
