#pragma once
// The package's long-running operations (all run in the service's operation loop).
#include <memory>
#include <string>
#include <vector>

#include "platform/assetpkg/AsyncOperation.h"
#include "platform/assetpkg/PackageManifest.h"
#include "platform/assetpkg/PackageTypes.h"

namespace tessary {

struct PackageCore;

// Chooses the active manifest: in play mode 0 the simulated one; otherwise the newer of
// the version persisted in the cache and the built-in version (the built-in one when
// equal). Online modes without any local content start with an empty manifest whose
// version is "", so the update check sees that an update is needed. The cache folder is
// verified against its index here.
class InitializationOperation : public AsyncOperationBase {
public:
    // A non-empty `refusal` makes the operation fail with it, leaving the package as it is.
    InitializationOperation(std::shared_ptr<PackageCore> core, InitializeParameters parameters,
                            std::string refusal = {});

protected:
    void InternalOnStart() override {}
    void InternalOnUpdate() override;

private:
    bool Run(std::string& error);

    std::shared_ptr<PackageCore> core_;
    InitializeParameters parameters_;
    std::string refusal_;
};

// Asks the repository for its version file ("<package>.version", with a time stamp query
// so that no cache answers) and reports the version it names. Offline modes report the
// active version.
class RequestPackageVersionOperation : public AsyncOperationBase {
public:
    RequestPackageVersionOperation(std::shared_ptr<PackageCore> core, bool appendTimeTicks,
                                   double timeoutSeconds);
    ~RequestPackageVersionOperation() override;
    const std::string& PackageVersion() const { return packageVersion_; }

protected:
    void InternalOnStart() override {}
    void InternalOnUpdate() override;
    void InternalOnAbort() override;

private:
    struct Remote;
    std::shared_ptr<PackageCore> core_;
    bool appendTimeTicks_;
    double timeoutSeconds_;
    std::string packageVersion_;
    std::unique_ptr<Remote> remote_;
};

// Makes the manifest of `version` the active one without persisting it (unless
// `autoSaveVersion`): from the cache when a verified copy is there, else downloaded,
// checked against the version file's size and SHA-256 and stored in the cache.
class UpdatePackageManifestOperation : public AsyncOperationBase {
public:
    UpdatePackageManifestOperation(std::shared_ptr<PackageCore> core, std::string version,
                                   bool autoSaveVersion, double timeoutSeconds);
    ~UpdatePackageManifestOperation() override;

protected:
    void InternalOnStart() override {}
    void InternalOnUpdate() override;
    void InternalOnAbort() override;

private:
    struct Remote;
    bool Activate(const std::string& text, const PackageVersionFile& versionFile, std::string& error);

    std::shared_ptr<PackageCore> core_;
    std::string version_;
    bool autoSave_;
    double timeoutSeconds_;
    std::unique_ptr<Remote> remote_;
};

// Deletes cached bundles and manifests that neither the active nor the persisted version uses.
class ClearUnusedCacheFilesOperation : public AsyncOperationBase {
public:
    explicit ClearUnusedCacheFilesOperation(std::shared_ptr<PackageCore> core) : core_(std::move(core)) {}
    size_t DeletedCount() const { return deleted_; }

protected:
    void InternalOnStart() override {}
    void InternalOnUpdate() override;

private:
    std::shared_ptr<PackageCore> core_;
    bool listed_ = false;
    std::vector<std::string> bundleFiles_;
    std::vector<std::string> manifestFiles_;
    size_t next_ = 0;
    size_t deleted_ = 0;
};

// Shared by initialisation and the manifest update: checks manifest text against its
// version file (size, SHA-256, package and version) and parses it.
std::shared_ptr<PackageManifest> ParseVerifiedManifest(const std::string& text,
                                                       const PackageVersionFile& versionFile,
                                                       const std::string& packageName, std::string& error);

}  // namespace tessary
