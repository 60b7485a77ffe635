/*
 * Tracks one asset load from its handles' side: counts references, records the single final result
 * and tells the watching handles. Once the last reference goes on a finished load, the bundles are
 * given back but the decoded asset stays.
 */
#include "platform/assetpkg/AssetProvider.h"

#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/PackageCore.h"

namespace tessary {

AssetProvider::AssetProvider(std::weak_ptr<PackageCore> package, std::string key, std::string address,
                             std::string storedType, std::string requestedType, int bundleID)
    : package_(std::move(package)),
      key_(std::move(key)),
      address_(std::move(address)),
      storedType_(std::move(storedType)),
      requestedType_(std::move(requestedType)),
      bundleID_(bundleID) {}

void AssetProvider::ReleaseRef() {
    if (refCount_ <= 0) return;
    // With two handles the count goes 2 to 1 and nothing happens; 1 to 0 releases the bundles,
    // unless the load is still running and needs them.
    if (--refCount_ > 0 || !IsDone()) return;
    // Nobody uses the asset any more: let its bundles go now; the asset stays cached.
    if (auto package = package_.lock()) {
        package->ReleaseBundles(*this);
    } else {
        bundles.clear();
        holdsBundles = false;
    }
}

// Notification happens once, on completion, so a handle added to a finished provider is not called
// from here.
void AssetProvider::Watch(const std::shared_ptr<AssetHandle>& handle) { watchers_.push_back(handle); }

void AssetProvider::Succeed(std::shared_ptr<AssetObject> asset) {
    if (IsDone()) return;
    asset_ = std::move(asset);
    status_ = EOperationStatus::Succeed;
    progress_ = 1.0f;
    payload.clear();
    payload.shrink_to_fit();
    NotifyHandles();
}

void AssetProvider::Fail(std::string error) {
    if (IsDone()) return;
    error_ = std::move(error);
    status_ = EOperationStatus::Failed;
    payload.clear();
    payload.shrink_to_fit();
    NotifyHandles();
}

void AssetProvider::NotifyHandles() {
    // The list is moved out first, so a handle that calls Watch while being notified cannot
    // invalidate this loop.
    auto watchers = std::move(watchers_);
    watchers_.clear();
    for (auto& weak : watchers) {
        if (auto handle = weak.lock()) handle->NotifyCompleted();
    }
}

}  // namespace tessary
