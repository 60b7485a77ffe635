/*
 * Public face of one content package: it checks requests, then passes them to a shared core that
 * holds the state. Longer work becomes an operation that shares the core and is handed to the
 * service loop, while loads go straight to the core. Initialisation has to succeed before
 * downloaders find files to fetch. A new manifest version becomes permanent only once it is saved,
 * which is a separate step unless the update is asked to do it.
 */
#include "platform/assetpkg/AssetPackage.h"

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PackageCore.h"

namespace tessary {

AssetPackage::AssetPackage(std::string packageName)
    : core_(std::make_shared<PackageCore>(std::move(packageName))) {}

// Operations handed out earlier may still hold the core, so it is reset here explicitly instead of
// relying on its destruction.
AssetPackage::~AssetPackage() { Shutdown(); }

const std::string& AssetPackage::PackageName() const { return core_->name; }
EOperationStatus AssetPackage::InitializeStatus() const { return core_->initStatus; }
bool AssetPackage::IsInitialized() const { return core_->IsInitialized(); }
EPlayMode AssetPackage::PlayMode() const { return core_->params.playMode; }

// Accepts the call unless an initialisation is running or has succeeded, so a failed one can be
// repeated. A refusal is handed to the operation as text and leaves the package's current status
// alone at this point.
std::shared_ptr<InitializationOperation> AssetPackage::InitializeAsync(
    const InitializeParameters& parameters) {
    std::string refusal;
    if (core_->initStatus == EOperationStatus::Processing) {
        refusal = "package " + core_->name + " is already initialising";
    } else if (core_->IsInitialized()) {
        refusal = "package " + core_->name + " is already initialised";
    } else {
        // Set before the operation first runs, so a second call in the same frame is already
        // refused.
        core_->initStatus = EOperationStatus::Processing;
    }
    // A refused initialisation still completes through the loop, as a failure.
    auto op = std::make_shared<InitializationOperation>(core_, parameters, refusal);
    AssetPackageService::StartOperation(op);
    return op;
}

// Empty as long as no manifest is active.
std::string AssetPackage::GetPackageVersion() const {
    return core_->manifest ? core_->manifest->packageVersion : std::string();
}

std::shared_ptr<RequestPackageVersionOperation> AssetPackage::RequestPackageVersionAsync(
    bool appendTimeTicks, double timeoutSeconds) {
    auto op = std::make_shared<RequestPackageVersionOperation>(core_, appendTimeTicks, timeoutSeconds);
    AssetPackageService::StartOperation(op);
    return op;
}

std::shared_ptr<UpdatePackageManifestOperation> AssetPackage::UpdatePackageManifestAsync(
    const std::string& packageVersion, bool autoSaveVersion, double timeoutSeconds) {
    auto op = std::make_shared<UpdatePackageManifestOperation>(core_, packageVersion, autoSaveVersion,
                                                               timeoutSeconds);
    AssetPackageService::StartOperation(op);
    return op;
}

bool AssetPackage::SavePackageVersion() {
    std::string error;
    if (core_->SavePackageVersion(error)) return true;
    assetlog::Error("SavePackageVersion: " + error);
    return false;
}

bool AssetPackage::HasUnsavedVersion() const {
    // Only an update makes a version permanent: offline, the active version may be the built-in one
    // standing in for a downloaded version that lost a bundle, which an online start repairs.
    if (!core_->IsOnline() || !core_->activeVersionFile) return false;
    // With "1.0" saved and "1.1" active this is true; after saving "1.1" it is false. Having
    // nothing saved also counts as unsaved.
    return !core_->persistedVersionFile ||
           core_->persistedVersionFile->packageVersion != core_->activeVersionFile->packageVersion;
}

// Collects the files of the tagged bundles that still need a download. Offline modes get a
// downloader with an empty list, and so does an uninitialised package, with an error logged.
// Unlike the other operations, the downloader is not started here; the caller has to do that.
std::shared_ptr<ResourceDownloaderOperation> AssetPackage::CreateResourceDownloader(
    const std::vector<std::string>& tags, int downloadingMaxNumber, int failedTryAgain,
    double timeoutSeconds) {
    std::vector<ResourceDownloaderOperation::File> files;
    // The manifest is dereferenced only behind this test.
    if (core_->IsInitialized() && core_->IsOnline()) {
        for (int id : core_->manifest->BundlesWithTags(tags)) {
            // Bundle ids are indexes into the manifest's bundle list.
            const PackageBundle& b = core_->manifest->bundles[static_cast<size_t>(id)];
            if (core_->NeedsDownload(b)) files.push_back({b.fileName, b.fileSize, b.fileCRC, b.fileHash});
        }
        // Saved once after the whole scan, not once per bundle.
        core_->SaveCacheIndex();
    } else if (!core_->IsInitialized()) {
        assetlog::Error("CreateResourceDownloader: package " + core_->name + " is not initialised");
    }
    return std::make_shared<ResourceDownloaderOperation>(core_, std::move(files), downloadingMaxNumber,
                                                         failedTryAgain, timeoutSeconds);
}

// Same as the tagged form but over every bundle in the manifest; an uninitialised package gives an
// empty downloader without an error line.
std::shared_ptr<ResourceDownloaderOperation> AssetPackage::CreateResourceDownloader(int downloadingMaxNumber,
                                                                                    int failedTryAgain,
                                                                                    double timeoutSeconds) {
    std::vector<ResourceDownloaderOperation::File> files;
    if (core_->IsInitialized() && core_->IsOnline()) {
        for (const PackageBundle& b : core_->manifest->bundles) {
            if (core_->NeedsDownload(b)) files.push_back({b.fileName, b.fileSize, b.fileCRC, b.fileHash});
        }
        core_->SaveCacheIndex();
    }
    return std::make_shared<ResourceDownloaderOperation>(core_, std::move(files), downloadingMaxNumber,
                                                         failedTryAgain, timeoutSeconds);
}

std::shared_ptr<ClearUnusedCacheFilesOperation> AssetPackage::ClearUnusedCacheFilesAsync() {
    auto op = std::make_shared<ClearUnusedCacheFilesOperation>(core_);
    AssetPackageService::StartOperation(op);
    return op;
}

bool AssetPackage::ClearPackageSandbox() {
    std::string error;
    // An open cache knows its own root; before one exists the path comes from the core.
    const std::string root = core_->cache ? core_->cache->Root() : core_->CacheRoot();
    // With neither a data folder nor a cache there is nothing to delete, which counts as success.
    if (AssetPackageService::Settings().writableDataFolder.empty() && !core_->cache) return true;
    if (!RemoveTree(root, error)) {
        assetlog::Error("ClearPackageSandbox: " + error);
        return false;
    }
    // Forgotten only after the folder is really gone, so a failed removal keeps the remembered
    // version. From here on, an online package with an active version reports it as unsaved.
    core_->persistedVersionFile.reset();
    // A cache already in use is opened again on the emptied root, so the package can go on using
    // it; failing to do so makes the whole call fail.
    if (core_->cache && !core_->cache->Open(error)) {
        assetlog::Error("ClearPackageSandbox: " + error);
        return false;
    }
    return true;
}

AssetInfo AssetPackage::GetAssetInfo(const std::string& address) const {
    return core_->GetAssetInfo(address);
}

bool AssetPackage::CheckLocationValid(const std::string& address) const {
    return core_->GetAssetInfo(address).IsValid();
}

// Checks the asset's own bundle together with the others in its closure, since one missing file is
// enough to need the network. False is also the answer for an uninitialised package, simulation
// mode or an address that does not resolve, so it does not prove that the asset can be loaded.
bool AssetPackage::IsNeedDownloadFromRemote(const std::string& address) {
    if (!core_->IsInitialized() || core_->IsSimulation()) return false;
    std::string error;
    const PackageAsset* asset = core_->manifest->ResolveAddress(address, error);
    if (!asset) return false;
    bool need = false;
    for (int id : core_->manifest->BundleClosure(asset->bundleID)) {
        // After the first bundle that needs a download, the short circuit skips the check for the
        // rest.
        need = need || core_->NeedsDownload(core_->manifest->bundles[static_cast<size_t>(id)]);
    }
    return need;
}

std::shared_ptr<AssetHandle> AssetPackage::LoadAssetSync(const std::string& address,
                                                         const std::string& type) {
    return core_->Load(address, type, false);
}

// The last parameter is unnamed because the priority has no effect on the load; only the final
// flag separates this from LoadAssetSync.
std::shared_ptr<AssetHandle> AssetPackage::LoadAssetAsync(const std::string& address, const std::string& type,
                                                          unsigned) {
    return core_->Load(address, type, true);
}

void AssetPackage::UnloadUnusedAssets() { core_->UnloadUnusedAssets(); }
void AssetPackage::TryUnloadUnusedAsset(const std::string& address) { core_->TryUnloadUnusedAsset(address); }
size_t AssetPackage::LoadedBundleCount() const { return core_->bundleLoaders.size(); }
size_t AssetPackage::LoadedAssetCount() const { return core_->providers.size(); }
// Has to be called repeatedly by the loop, as asynchronous loads advance here.
void AssetPackage::UpdateLoads() { core_->UpdateLoads(); }
void AssetPackage::Shutdown() { core_->Reset(); }

}  // namespace tessary
