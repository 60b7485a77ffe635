#pragma once
// Internal: one open (or opening) bundle file of a package, reference-counted
// by the assets loaded from it. It owns the stream the decryption service
// opened and closes it when the last reference goes.
#include <memory>
#include <string>

#include "platform/assetpkg/PackageServices.h"

namespace tessary {

class BundleLoader {
public:
    enum class State { Opening, Open, Failed };

    BundleLoader(int bundleID, std::string fileName) : bundleID_(bundleID), fileName_(std::move(fileName)) {}

    int BundleID() const { return bundleID_; }
    const std::string& FileName() const { return fileName_; }
    State GetState() const { return state_; }
    const std::string& Error() const { return error_; }
    BundleReader* Reader() const { return opened_.Result.get(); }

    void BeginAsync(std::unique_ptr<BundleOpenRequest> request) { request_ = std::move(request); }
    void Complete(DecryptResult result);
    void Fail(std::string error);
    // Advances an asynchronous open; true once it is no longer opening.
    bool Poll();
    // Finishes an asynchronous open now, falling back to a synchronous open.
    void FinishNow(IDecryptionServices& services, const DecryptFileInfo& info);
    // Frees what the stream keeps in memory from its opening; later reads go to the file.
    void ReleaseCache() {
        if (opened_.ManagedStream) opened_.ManagedStream->ReleaseCache();
    }

    int refCount = 0;
    DecryptFileInfo info;

private:
    int bundleID_;
    std::string fileName_;
    State state_ = State::Opening;
    std::string error_;
    std::unique_ptr<BundleOpenRequest> request_;
    DecryptResult opened_;
};

}  // namespace tessary
