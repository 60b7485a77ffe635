#pragma once
// One content package: initialisation per play mode, version and manifest
// update, downloads into the cache, and typed loads by address.
//
// Addresses are "Assets/<folder>/<file>", with or without the file's extension
// ("Assets/UI/Login" finds "Assets/UI/Login.prefab"; two files with that stem
// are an error naming both). Types are the registry's names ("text", "sprite",
// "template", ...); an empty type loads the asset as the type it was packed as.
//
// Main thread only. Operations run in the service loop (AssetPackageService::Update).
#include <memory>
#include <string>
#include <vector>

#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/PackageOperations.h"
#include "platform/assetpkg/PackageTypes.h"
#include "platform/assetpkg/ResourceDownloaderOperation.h"

namespace tessary {

class AssetPackage {
public:
    explicit AssetPackage(std::string packageName);
    ~AssetPackage();
    AssetPackage(const AssetPackage&) = delete;
    AssetPackage& operator=(const AssetPackage&) = delete;

    const std::string& PackageName() const;
    EOperationStatus InitializeStatus() const;
    bool IsInitialized() const;
    EPlayMode PlayMode() const;

    // Initialises (or, after a failure, initialises again) for a play mode.
    std::shared_ptr<InitializationOperation> InitializeAsync(const InitializeParameters& parameters);
    // The version of the active manifest ("" before any content, "Simulate" in play mode 0).
    std::string GetPackageVersion() const;

    std::shared_ptr<RequestPackageVersionOperation> RequestPackageVersionAsync(bool appendTimeTicks = true,
                                                                               double timeoutSeconds = 60);
    std::shared_ptr<UpdatePackageManifestOperation> UpdatePackageManifestAsync(
        const std::string& packageVersion, bool autoSaveVersion = false, double timeoutSeconds = 60);
    // Makes the active manifest version the one the next start uses (atomic replace of the
    // cache's version pointer). False with an error log when it cannot.
    bool SavePackageVersion();
    // True when the active manifest version (an online update's) is not the one saved as permanent.
    bool HasUnsavedVersion() const;

    // Downloaders for the missing files of some tags, or of the whole package.
    std::shared_ptr<ResourceDownloaderOperation> CreateResourceDownloader(
        const std::vector<std::string>& tags, int downloadingMaxNumber, int failedTryAgain,
        double timeoutSeconds = 60);
    std::shared_ptr<ResourceDownloaderOperation> CreateResourceDownloader(int downloadingMaxNumber,
                                                                          int failedTryAgain,
                                                                          double timeoutSeconds = 60);
    std::shared_ptr<ClearUnusedCacheFilesOperation> ClearUnusedCacheFilesAsync();
    // Deletes the package's downloaded-content folder (the cache); open bundles stay readable.
    bool ClearPackageSandbox();

    // What the manifest says about an address, and whether its files must still be downloaded.
    AssetInfo GetAssetInfo(const std::string& address) const;
    bool CheckLocationValid(const std::string& address) const;
    bool IsNeedDownloadFromRemote(const std::string& address);

    std::shared_ptr<AssetHandle> LoadAssetSync(const std::string& address, const std::string& type = {});
    std::shared_ptr<AssetHandle> LoadAssetAsync(const std::string& address, const std::string& type = {},
                                                unsigned priority = 0);

    // Drops every cached asset that no handle uses.
    void UnloadUnusedAssets();
    // Drops the cached asset at `address` when no handle uses it.
    void TryUnloadUnusedAsset(const std::string& address);

    // For diagnostics and tests: open bundles and cached assets.
    size_t LoadedBundleCount() const;
    size_t LoadedAssetCount() const;

    // Internal: the loop advances asynchronous loads; the service drops loads at shutdown.
    void UpdateLoads();
    void Shutdown();

private:
    std::shared_ptr<PackageCore> core_;
};

}  // namespace tessary
