#pragma once
// Internal state of one package, shared by AssetPackage, its operations, its
// providers and its handles (which hold it weakly, so handles may outlive it).
//
//   manifest ──► assets by address ──► providers (address, type) ──► handles
//                bundles ───────────► bundle loaders (open files, ref-counted)
//   cache: verified bundle files in the writable folder; built-in: shipped files
//
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assetpkg/AsyncOperation.h"
#include "platform/assetpkg/PackageCache.h"
#include "platform/assetpkg/PackageManifest.h"
#include "platform/assetpkg/PackageTypes.h"

namespace tessary {

class AssetHandle;
class AssetProvider;
class BundleLoader;

struct PackageCore : std::enable_shared_from_this<PackageCore> {
    explicit PackageCore(std::string packageName) : name(std::move(packageName)) {}

    std::string name;
    EOperationStatus initStatus = EOperationStatus::None;
    std::string initError;
    AssetServiceSettings settings;
    InitializeParameters params;

    std::shared_ptr<const PackageManifest> manifest;  // the active manifest
    // The version file of the active manifest and where its verbatim text lies.
    std::optional<PackageVersionFile> activeVersionFile;
    std::string activeManifestPath;
    // The version the cache pointer names (what the next start uses).
    std::optional<PackageVersionFile> persistedVersionFile;
    // The newest version file the repository reported (RequestPackageVersionAsync).
    std::optional<PackageVersionFile> remoteVersionFile;

    std::unique_ptr<PackageCache> cache;
    std::unordered_map<std::string, std::shared_ptr<BundleLoader>> bundleLoaders;  // by file name
    std::unordered_map<std::string, std::shared_ptr<AssetProvider>> providers;     // by address + type
    std::vector<std::shared_ptr<AssetProvider>> loading;                           // asynchronous loads
    std::set<std::string>
        verifiedThisRun;  // bundle files (built in or cached) checked against their CRC this run

    bool IsInitialized() const { return initStatus == EOperationStatus::Succeed; }
    bool IsSimulation() const { return params.playMode == EPlayMode::EditorSimulateMode; }
    bool IsOnline() const {
        return params.playMode == EPlayMode::HostPlayMode || params.playMode == EPlayMode::WebPlayMode;
    }
    std::string BuiltinFolder() const;
    std::string BuiltinPath(const std::string& fileName) const;
    std::string CacheRoot() const;
    IDecryptionServices& Decryption();

    // Loads.
    std::shared_ptr<AssetHandle> Load(const std::string& address, const std::string& type, bool async);
    void UpdateLoads();
    void ReleaseBundles(AssetProvider& provider);
    void UnloadUnusedAssets();
    void TryUnloadUnusedAsset(const std::string& address);
    AssetInfo GetAssetInfo(const std::string& address) const;

    // Files.
    bool IsBundleCached(const PackageBundle& bundle);
    bool IsBundleBuiltin(const PackageBundle& bundle);
    bool NeedsDownload(const PackageBundle& bundle) {
        return !IsBundleCached(bundle) && !IsBundleBuiltin(bundle);
    }
    void SaveCacheIndex();
    // A cached bundle that failed to open (checksum, format, not a file) is removed from the cache, so
    // the next update fetches it again instead of trusting it for ever.
    void DiscardIfCached(const BundleLoader& loader);
    // Reads the cached bundles of `version` in full now, removes damaged ones and returns the file
    // names of those that no built-in copy replaces.
    std::vector<std::string> CheckCachedBundlesNow(const PackageManifest& version);
    // Makes the active manifest version the one the next start uses.
    bool SavePackageVersion(std::string& error);

    // Drops loads and open bundles (service shutdown, re-initialisation).
    void Reset();

private:
    bool AcquireBundles(AssetProvider& provider, bool async, std::string& error);
    std::shared_ptr<BundleLoader> OpenBundle(const PackageManifest& manifest, int bundleID, bool async,
                                             std::string& error);
    bool LocateBundle(const PackageBundle& bundle, DecryptFileInfo& info, std::string& error);
    // One loading step; `budget` caps the payload bytes read. True when the provider is done.
    bool Step(AssetProvider& provider, uint64_t budget);
    void Decode(AssetProvider& provider, std::string& payload);
    // A load that cannot start: failed now (synchronous) or in the next loop step (asynchronous).
    std::shared_ptr<AssetHandle> FailedLoad(const std::string& address, const std::string& type,
                                            std::string error, bool async);
};

}  // namespace tessary
