#pragma once
// Internal: one loaded (or loading) asset of a package, shared by all its handles.
//
//   Loading --(bundles open, payload read, decoded)--> Succeed | Failed
//
// refCount counts live handles. While it is above zero (or a load runs) the
// provider holds references to its bundle and the bundles that one depends on;
// when it drops to zero the references go (closing bundles nobody else needs)
// and the decoded asset stays cached until the package unloads unused assets.
#include <memory>
#include <string>
#include <vector>

#include "platform/assetpkg/AsyncOperation.h"

namespace tessary {

class AssetObject;
class AssetHandle;
class BundleLoader;
class PackageManifest;
struct PackageCore;

class AssetProvider : public std::enable_shared_from_this<AssetProvider> {
public:
    AssetProvider(std::weak_ptr<PackageCore> package, std::string key, std::string address,
                  std::string storedType, std::string requestedType, int bundleID);

    const std::string& Key() const { return key_; }
    const std::string& Address() const { return address_; }
    const std::string& StoredType() const { return storedType_; }
    const std::string& RequestedType() const { return requestedType_; }
    int BundleID() const { return bundleID_; }

    EOperationStatus Status() const { return status_; }
    bool IsDone() const {
        return status_ == EOperationStatus::Succeed || status_ == EOperationStatus::Failed;
    }
    const std::string& Error() const { return error_; }
    float Progress() const { return progress_; }
    const std::shared_ptr<AssetObject>& Asset() const { return asset_; }
    int RefCount() const { return refCount_; }

    void AddRef() { ++refCount_; }
    void ReleaseRef();
    void Watch(const std::shared_ptr<AssetHandle>& handle);

    // Loading steps, driven by the package. The manifest is the one active when the load
    // began, so a manifest update during the load does not change what it reads.
    std::shared_ptr<const PackageManifest> manifest;
    std::vector<std::shared_ptr<BundleLoader>> bundles;
    bool holdsBundles = false;
    std::string payload;
    uint64_t payloadRead = 0;
    bool payloadStarted = false;
    // An asynchronous load that failed before it began: it fails in the next loop step.
    std::string pendingError;

    void Succeed(std::shared_ptr<AssetObject> asset);
    void Fail(std::string error);
    void SetProgress(float progress) { progress_ = progress; }

private:
    void NotifyHandles();

    std::weak_ptr<PackageCore> package_;
    std::string key_;
    std::string address_;
    std::string storedType_;
    std::string requestedType_;
    int bundleID_;
    EOperationStatus status_ = EOperationStatus::Processing;
    std::string error_;
    float progress_ = 0.0f;
    std::shared_ptr<AssetObject> asset_;
    int refCount_ = 0;
    std::vector<std::weak_ptr<AssetHandle>> watchers_;
};

}  // namespace tessary
