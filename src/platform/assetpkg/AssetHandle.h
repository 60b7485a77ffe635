#pragma once
// A load handle: the caller's reference to one loaded asset.
//
// Every handle counts as one use of its asset; Release() (or destroying the
// handle) ends that use. The asset's bundles stay open while any handle uses
// the asset. An asset nobody uses stays cached, so a new load returns the same
// object, until the package's UnloadUnusedAssets / TryUnloadUnusedAsset drop it.
//
// Main thread only. A handle of an asynchronous load becomes done in a later
// frame (AssetPackageService::Update), or at once when the asset was already
// loaded; Completed callbacks run when it becomes done, or at once if it is.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "platform/assetpkg/AsyncOperation.h"

namespace tessary {

class AssetObject;
class AssetProvider;

// Asynchronous instantiation of a template asset; Result() is the new scene object.
class InstantiateOperation : public AsyncOperationBase {
public:
    InstantiateOperation(std::shared_ptr<AssetObject> asset, std::any parent);
    const std::any& Result() const { return result_; }

protected:
    void InternalOnStart() override {}
    void InternalOnUpdate() override;

private:
    std::shared_ptr<AssetObject> asset_;
    std::any parent_;
    std::any result_;
};

class AssetHandle : public std::enable_shared_from_this<AssetHandle> {
public:
    explicit AssetHandle(std::shared_ptr<AssetProvider> provider);
    ~AssetHandle();
    AssetHandle(const AssetHandle&) = delete;
    AssetHandle& operator=(const AssetHandle&) = delete;

    // False after Release.
    bool IsValid() const { return provider_ != nullptr; }
    bool IsDone() const;
    EOperationStatus Status() const;
    const std::string& LastError() const;
    float Progress() const;
    // The address as resolved ("Assets/UI/Login.prefab"); empty when it did not resolve.
    const std::string& Address() const;

    // The loaded asset; null while loading, after a failure or after Release.
    std::shared_ptr<AssetObject> GetAssetObject() const;
    template <class T>
    std::shared_ptr<T> GetAssetObject() const {
        return std::dynamic_pointer_cast<T>(GetAssetObject());
    }

    void Release();
    void Completed(std::function<void(AssetHandle&)> callback);

    // A new scene object from the asset through the instantiation hook of its type;
    // empty (with an error log) when not loaded or no hook is registered.
    std::any InstantiateSync(const std::any& parent = {});
    // The same in a later frame.
    std::shared_ptr<InstantiateOperation> InstantiateAsync(const std::any& parent = {});

private:
    friend class AssetProvider;
    void NotifyCompleted();

    std::shared_ptr<AssetProvider> provider_;
    std::vector<std::function<void(AssetHandle&)>> completed_;
};

}  // namespace tessary
