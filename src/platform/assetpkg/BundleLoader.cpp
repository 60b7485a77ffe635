/*
 * Carries one bundle open from Opening to Open or Failed: Poll takes the request's result once it
 * is done, and FinishNow opens synchronously when the request is still pending.
 */
#include "platform/assetpkg/BundleLoader.h"

namespace tessary {

void BundleLoader::Complete(DecryptResult result) {
    request_.reset();
    if (!result.Result || !result.ManagedStream) {
        Fail(result.Error.empty() ? "bundle " + fileName_ + " could not be opened" : result.Error);
        return;
    }
    opened_ = std::move(result);
    state_ = State::Open;
}

void BundleLoader::Fail(std::string error) {
    request_.reset();
    error_ = std::move(error);
    state_ = State::Failed;
}

bool BundleLoader::Poll() {
    if (state_ != State::Opening) return true;
    if (!request_) {
        Fail("bundle " + fileName_ + " has no open request");
        return true;
    }
    if (!request_->IsDone()) return false;
    Complete(request_->TakeResult());
    return true;
}

void BundleLoader::FinishNow(IDecryptionServices& services, const DecryptFileInfo& fileInfo) {
    if (Poll()) return;
    // Complete drops the pending request first, so a result it delivers later is not taken.
    Complete(services.LoadAssetBundle(fileInfo));
}

}  // namespace tessary
