/*
 * Runs package initialisation as an operation that is polled until it ends. OnStart finds or
 * creates the package, lets InitializeParametersFor choose the services for the play mode and
 * starts the inner initialisation; OnUpdate waits for it and passes on its result. Errors on
 * either path go through Fail, which logs them and finishes the operation.
 */
#include "assets/InitializePackageOperation.h"

#include <utility>

#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/FileStreamDecryption.h"
#include "platform/assetpkg/GameQueryServices.h"
#include "platform/log/Log.h"

namespace tessary {

namespace {

// Repository files lie at host + "/" + file name, on the main and the fallback server alike.
class HostRemoteServices : public tessary::IRemoteServices {
public:
    explicit HostRemoteServices(std::string host) : host_(std::move(host)) {}
    std::string GetRemoteMainURL(const std::string& fileName) override { return host_ + "/" + fileName; }
    std::string GetRemoteFallbackURL(const std::string& fileName) override { return host_ + "/" + fileName; }

private:
    std::string host_;
};

}  // namespace

InitializePackageOperation::InitializePackageOperation(std::string packageName, int playMode,
                                                       std::string hostServer)
    : packageName_(std::move(packageName)), playMode_(playMode), hostServer_(std::move(hostServer)) {}

// Ends the operation but not the calling method, so a caller with steps left must return right
// after it.
void InitializePackageOperation::Fail(const std::string& error) {
    tessary::Log::ErrorF("AssetsManager: package {0} was not initialised: {1}", packageName_, error);
    Finish(tessary::EOperationStatus::Failed, error);
}

bool InitializeParametersFor(int playMode, const std::string& packageName,
                             std::shared_ptr<tessary::IRemoteServices> remote,
                             tessary::InitializeParameters& parameters, std::string& error) {
    // Checked before the cast, so that only 0 to 3 become an EPlayMode. On this error `parameters`
    // keeps its old content.
    if (playMode < 0 || playMode > 3) {
        error = tessary::Format("play mode {0} is not one of 0-3", playMode);
        return false;
    }
    // Clears what an earlier use left behind; a service not set below stays at its default.
    parameters = {};
    parameters.playMode = static_cast<EPlayMode>(playMode);
    if (parameters.playMode == EPlayMode::EditorSimulateMode) {
        parameters.simulatedManifest =
            AssetPackageService::SimulateBuild(AssetPackageService::DefaultBuildPipeline, packageName);
        if (!parameters.simulatedManifest) {
            error = "the source tree could not be simulated";
            return false;
        }
        // Simulation returns here with the manifest alone, without decryption, query or remote
        // services.
        return true;
    }
    parameters.decryptionServices = std::make_shared<tessary::FileStreamDecryption>();
    if (parameters.playMode != EPlayMode::OfflinePlayMode) {
        parameters.buildinQueryServices = std::make_shared<tessary::GameQueryServices>();
        // `remote` is taken over only in this branch; in the other modes the caller's object is
        // simply dropped.
        parameters.remoteServices = std::move(remote);
    }
    return true;
}

void InitializePackageOperation::OnStart() {
    auto package = AssetPackageService::TryGetPackage(packageName_);
    // Looking the package up first lets a retry reuse the one an earlier attempt created.
    if (!package) package = AssetPackageService::CreatePackage(packageName_);
    if (!package) {
        Fail("the package service could not create it (is the service started?)");
        return;
    }
    // Only a warning, since initialisation still goes ahead. With an empty host a request address
    // is just "/" plus the file name.
    if ((playMode_ == 2 || playMode_ == 3) && hostServer_.empty()) {
        tessary::Log::Warning("AssetsManager: no repository address is set; remote requests will fail");
    }
    tessary::InitializeParameters parameters;
    std::string error;
    if (!InitializeParametersFor(playMode_, packageName_, std::make_shared<HostRemoteServices>(hostServer_),
                                 parameters, error)) {
        Fail(error);
        return;
    }
    initialization_ = package->InitializeAsync(parameters);
    // A null result finishes the operation here, and the null check in OnUpdate covers the same
    // case.
    if (!initialization_) Fail("the package refused to initialise");
}

// Does nothing until the inner operation is done, then finishes with success or with its error
// text.
void InitializePackageOperation::OnUpdate() {
    if (!initialization_ || !initialization_->IsDone()) return;
    if (initialization_->Status() == tessary::EOperationStatus::Succeed) {
        tessary::Log::Info("Init resource package version : " +
                           tessary::AssetPackageService::GetPackage(packageName_)->GetPackageVersion());
        Finish(tessary::EOperationStatus::Succeed);
    } else {
        Fail(initialization_->Error());
    }
}

}  // namespace tessary
