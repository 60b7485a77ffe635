#pragma once
// AssetBundle: one bundle of ResourcesManager, a content folder of the default package opened as a
// unit (AssetBundleManifest). Its assets load through the package service by address; the bundle
// keeps the load handle of every asset it handed out until it is unloaded, so the package's files
// stay open while the bundle is loaded and its assets are dropped with it.
//
// An asset is named by its address, its file name or its file name without extension (an ambiguous
// stem prefers an asset whose type fits the request). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetBundleManifest.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {
class AssetHandle;
class AssetObject;
}  // namespace tessary

namespace tessary {

class AssetBundle {
public:
    AssetBundle(std::string name, std::vector<BundleManifestAsset> assets);
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& name() const { return name_; }
    bool isUnloaded() const { return unloaded_; }
    // The asset addresses, sorted.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& assetName) const;

    // The address `assetName` names for `assetType` ("" for any); "" with `error` when none does.
    std::string FindAddress(const std::string& assetName, const std::string& assetType,
                            std::string& error) const;

    // Synchronous load; null with `error`.
    std::shared_ptr<AssetObject> LoadAsset(const std::string& assetName, const std::string& assetType,
                                           std::string& error);
    // Asynchronous load; the handle completes in a later frame (null with `error` when the name is
    // not in the bundle or the bundle is unloaded).
    std::shared_ptr<AssetHandle> LoadAssetAsync(const std::string& assetName, const std::string& assetType,
                                                std::string& error);

    // Releases every handle; with unloadAllLoadedObjects the package also drops the assets nothing
    // else uses. Later loads fail.
    void Unload(bool unloadAllLoadedObjects);

    static void Reflect(ClassBuilder<AssetBundle>& c);

private:
    std::shared_ptr<AssetHandle> Open(const std::string& address, const std::string& assetType, bool async,
                                      std::string& error);

    std::string name_;
    std::vector<BundleManifestAsset> assets_;
    std::vector<std::shared_ptr<AssetHandle>> handles_;
    bool unloaded_ = false;
};

}  // namespace tessary
