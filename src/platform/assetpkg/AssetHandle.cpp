/*
 * Gives callers counted access to a loaded asset and creates scene objects from it. A handle
 * forwards its queries to a shared provider, holding one reference on it from construction until
 * Release. Both ways of instantiating end in one helper, which finds the hook for the asset's type
 * and turns its failures into an error text.
 */
#include "platform/assetpkg/AssetHandle.h"

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/AssetProvider.h"
#include "platform/assetpkg/AssetTypeRegistry.h"

namespace tessary {

namespace {

// Address and LastError return references, so the fallback texts need to outlive the call.
const std::string kEmpty;
const std::string kReleased = "the handle was released";

std::any Instantiate(const std::shared_ptr<AssetObject>& asset, const std::any& parent, std::string& error) {
    if (!asset) {
        error = "cannot instantiate: the asset is not loaded";
        return {};
    }
    const InstantiateHook* hook = AssetTypeRegistry::Default().FindInstantiateHook(asset->AssetType());
    if (!hook) {
        error = "cannot instantiate " + asset->Address() +
                ": no instantiation is registered for asset type '" + asset->AssetType() + "'";
        return {};
    }
    try {
        std::any result = (*hook)(*asset, parent, error);
        // A hook may return nothing without giving a reason; the generic text keeps the failure
        // from being reported with an empty message.
        if (!result.has_value() && error.empty()) error = "instantiation of " + asset->Address() + " failed";
        return result;
    } catch (const std::exception& e) {
        error = "instantiation of " + asset->Address() + " failed: " + e.what();
        return {};
    }
}

}  // namespace

InstantiateOperation::InstantiateOperation(std::shared_ptr<AssetObject> asset, std::any parent)
    : asset_(std::move(asset)), parent_(std::move(parent)) {}

// The hook runs in one go, so the operation finishes in its first update, either way.
void InstantiateOperation::InternalOnUpdate() {
    std::string error;
    result_ = Instantiate(asset_, parent_, error);
    if (result_.has_value()) {
        Finish(EOperationStatus::Succeed);
    } else {
        assetlog::Error(error);
        Finish(EOperationStatus::Failed, error);
    }
}

AssetHandle::AssetHandle(std::shared_ptr<AssetProvider> provider) : provider_(std::move(provider)) {
    if (provider_) provider_->AddRef();
}

AssetHandle::~AssetHandle() { Release(); }

bool AssetHandle::IsDone() const { return provider_ && provider_->IsDone(); }

EOperationStatus AssetHandle::Status() const {
    return provider_ ? provider_->Status() : EOperationStatus::None;
}

const std::string& AssetHandle::LastError() const { return provider_ ? provider_->Error() : kReleased; }

float AssetHandle::Progress() const { return provider_ ? provider_->Progress() : 0.0f; }

const std::string& AssetHandle::Address() const { return provider_ ? provider_->Address() : kEmpty; }

std::shared_ptr<AssetObject> AssetHandle::GetAssetObject() const {
    if (!provider_ || provider_->Status() != EOperationStatus::Succeed) return nullptr;
    return provider_->Asset();
}

void AssetHandle::Release() {
    if (!provider_) return;
    // The provider moves to a local first: it stays alive through ReleaseRef while the handle
    // already counts as released, so a nested Release returns at once. Callbacks still waiting are
    // dropped without being called.
    auto provider = std::move(provider_);
    provider_.reset();
    completed_.clear();
    provider->ReleaseRef();
}

void AssetHandle::Completed(std::function<void(AssetHandle&)> callback) {
    if (!callback || !provider_) return;
    if (provider_->IsDone()) {
        callback(*this);
    } else {
        completed_.push_back(std::move(callback));
    }
}

void AssetHandle::NotifyCompleted() {
    // The list is moved out before the loop, so a callback may call Completed or Release without
    // changing the vector being walked. Once a callback releases the handle, the remaining ones
    // are skipped.
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& callback : callbacks) {
        if (provider_) callback(*this);
    }
}

std::any AssetHandle::InstantiateSync(const std::any& parent) {
    std::string error;
    std::any result = Instantiate(GetAssetObject(), parent, error);
    if (!result.has_value()) assetlog::Error(error);
    return result;
}

std::shared_ptr<InstantiateOperation> AssetHandle::InstantiateAsync(const std::any& parent) {
    // The asset is taken now and kept by the operation, so the handle may be released before the
    // update runs. A handle still loading passes null, and the operation then fails even if the
    // load ends in the meantime.
    auto op = std::make_shared<InstantiateOperation>(GetAssetObject(), parent);
    AssetPackageService::StartOperation(op);
    return op;
}

}  // namespace tessary
