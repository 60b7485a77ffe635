/*
 * Resolves loose asset names to addresses within one bundle and loads them through the default
 * package. Both load calls go through FindAddress and then Open, which refuses an unloaded bundle
 * and records the handle it obtained. Those recorded handles are the bundle's hold on its assets;
 * Unload or the destructor gives them up. The asset list itself survives Unload, so name queries
 * still answer afterwards.
 */
#include "assets/AssetBundle.h"

#include <algorithm>

#include "assets/AssetsManager.h"
#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/AssetTypeRegistry.h"

namespace tessary {

namespace {

// "Assets/ui/Icon.png" gives "Icon.png"; an address without a slash is returned whole. The result
// is a view into the argument and must not outlive it.
std::string_view FileNameOf(std::string_view address) {
    const std::size_t slash = address.rfind('/');
    return slash == std::string_view::npos ? address : address.substr(slash + 1);
}

// Cuts at the last dot, so "a.b.png" gives "a.b". A name whose only dot comes first, such as
// ".cfg", stays whole instead of becoming empty.
std::string_view StemOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

}  // namespace

AssetBundle::AssetBundle(std::string name, std::vector<BundleManifestAsset> assets)
    : name_(std::move(name)), assets_(std::move(assets)) {}

// Unload empties the list, so handles it has released are not released a second time here.
AssetBundle::~AssetBundle() {
    for (auto& handle : handles_) {
        if (handle) handle->Release();
    }
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(assets_.size());
    for (const auto& asset : assets_) names.push_back(asset.address);
    std::sort(names.begin(), names.end());
    return names;
}

// The empty type accepts any asset, and the error text is dropped because a miss is an ordinary
// answer here.
bool AssetBundle::Contains(const std::string& assetName) const {
    std::string error;
    return !FindAddress(assetName, {}, error).empty();
}

std::string AssetBundle::FindAddress(const std::string& assetName, const std::string& assetType,
                                     std::string& error) const {
    const AssetTypeRegistry& types = AssetTypeRegistry::Default();
    const BundleManifestAsset* byStem = nullptr;
    const BundleManifestAsset* byStemOfType = nullptr;
    for (const auto& asset : assets_) {
        const std::string_view file = FileNameOf(asset.address);
        // A full address or file name wins at once, whatever the type and even if a stem matched
        // earlier. Stem matches are only remembered, as a later asset may still match exactly.
        if (asset.address == assetName || file == assetName) return asset.address;
        if (StemOf(file) == assetName) {
            if (!byStem) byStem = &asset;
            // With "Icon.prefab" before "Icon.png", a request for "Icon" with a type that only the
            // second fits picks "Icon.png".
            if (!byStemOfType && (assetType.empty() || types.IsCompatible(asset.type, assetType)))
                byStemOfType = &asset;
        }
    }
    if (byStemOfType) return byStemOfType->address;
    // No stem match fits the type, so the first one is returned and the load decides whether it
    // can serve the request.
    if (byStem) return byStem->address;
    error = "bundle " + name_ + " has no asset named '" + assetName + "'";
    return {};
}

std::shared_ptr<AssetHandle> AssetBundle::Open(const std::string& address, const std::string& assetType,
                                               bool async, std::string& error) {
    if (unloaded_) {
        error = "bundle " + name_ + " is unloaded";
        return nullptr;
    }
    // The package is looked up for every load and not kept by the bundle.
    auto package = AssetPackageService::TryGetPackage(AssetsManager::DefaultPackage());
    if (!package) {
        error = "no content package is initialised";
        return nullptr;
    }
    auto handle =
        async ? package->LoadAssetAsync(address, assetType) : package->LoadAssetSync(address, assetType);
    if (!handle) {
        error = "cannot load " + address;
        return nullptr;
    }
    // One entry is added per successful call, also for repeated addresses, so that each load is
    // matched by one release.
    handles_.push_back(handle);
    return handle;
}

std::shared_ptr<AssetObject> AssetBundle::LoadAsset(const std::string& assetName,
                                                    const std::string& assetType, std::string& error) {
    const std::string address = FindAddress(assetName, assetType, error);
    if (address.empty()) return nullptr;
    auto handle = Open(address, assetType, false, error);
    if (!handle) return nullptr;
    auto asset = handle->GetAssetObject();
    // The handle's own message is preferred; the generic text covers a handle that gives none. The
    // handle stays recorded even when the asset is null.
    if (!asset) error = handle->LastError().empty() ? "cannot load " + address : handle->LastError();
    return asset;
}

std::shared_ptr<AssetHandle> AssetBundle::LoadAssetAsync(const std::string& assetName,
                                                         const std::string& assetType, std::string& error) {
    const std::string address = FindAddress(assetName, assetType, error);
    if (address.empty()) return nullptr;
    return Open(address, assetType, true, error);
}

// All handles are released before any asset is offered for unloading, since one still held would
// count as in use. A second call finds no handles left.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    unloaded_ = true;
    std::vector<std::string> addresses;
    for (auto& handle : handles_) {
        if (!handle) continue;
        addresses.push_back(handle->Address());
        handle->Release();
    }
    handles_.clear();
    if (!unloadAllLoadedObjects) return;
    auto package = AssetPackageService::TryGetPackage(AssetsManager::DefaultPackage());
    if (!package) return;
    // Sorting brings equal addresses together, which std::unique needs to remove them; each
    // address is then tried once.
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    for (const auto& address : addresses) {
        if (!address.empty()) package->TryUnloadUnusedAsset(address);
    }
}

// ---- reflection
void AssetBundle::Reflect(ClassBuilder<AssetBundle>& c) {
    c.Doc("A bundle of ResourcesManager: one content folder, its assets loaded through the package.");
    c.Property("name", &AssetBundle::name);
    c.Property("isUnloaded", &AssetBundle::isUnloaded);
    c.Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames).Doc("the asset addresses, sorted");
    c.Method("Contains", &AssetBundle::Contains).Args({"assetName"}).Doc("by address, file name or stem");
    // The wrapper discards the error text, so scripts see only the asset or nil.
    c.Method(
         "LoadAsset",
         +[](AssetBundle& bundle, const std::string& assetName,
             const std::string& assetType) -> std::shared_ptr<AssetObject> {
             std::string error;
             return bundle.LoadAsset(assetName, assetType, error);
         })
        .Args({"assetName", "assetType"})
        .Doc("the asset as a type (\"\": as packed), or nil");
}

}  // namespace tessary
