/*
 * Carries an update from the version request to the point where the game may start. Most states
 * show their status text in OnEnter and do the waiting work in a Run task, which ends either by
 * changing state or by offering a retry and sending a failure event. Results travel over the
 * blackboard: "PackageVersion" feeds the manifest request, "Downloader" feeds the download and its
 * log, and "LocalPackageVersion" becomes the resource version at the end. The new version is saved
 * only once its files are in the cache.
 */
#include "update/PatchStates.h"

#include <fmt/ranges.h>

#include <chrono>

#include "assets/AssetsManager.h"
#include "boot/ApplicationConst.h"
#include "platform/app/Application.h"
#include "platform/app/AtomicFile.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/log/Log.h"
#include "platform/render/ShaderVariantRecord.h"
#include "platform/tasks/Waits.h"
#include "sdk/SDKProxy.h"
#include "update/PatchDownloadFlag.h"
#include "update/PatchEventDefine.h"
#include "update/UserEventDefine.h"

namespace tessary {

using namespace PatchEventDefine;
using namespace UserEventDefine;

namespace {

// The wait before each network step, on real time so that a paused game still updates.
constexpr double kStepWait = 0.5;

}  // namespace

// ---- FsmUpdatePackageVersion

void FsmUpdatePackageVersion::OnEnter() {
    PatchStatesChange::SendEventMessage(kTips);
    StartTask(Run());
}

Task FsmUpdatePackageVersion::Run() {
    co_await RealSeconds{kStepWait};
    auto package = AssetPackageService::GetPackage(Text("PackageName"));
    auto operation = package ? package->RequestPackageVersionAsync(true, 60) : nullptr;
    // A missing package skips the wait and ends in the same failure branch as a failed request, so
    // the player gets a retry either way.
    if (operation) co_await WaitFor(operation);
    if (operation && operation->Status() == EOperationStatus::Succeed) {
        SetValue("PackageVersion", operation->PackageVersion());
        // Changing state runs OnExit, which stops this very task, so nothing may follow except the
        // return.
        _machine->ChangeState<FsmUpdatePackageManifest>();
        co_return;
    }
    Log::Warning(operation ? operation->Error() : "the package is not there");
    // The offer precedes the event: should the answer arrive while the event is still being sent,
    // the operation already accepts it.
    OfferRetry<UserTryUpdatePackageVersion>();
    PackageVersionUpdateFailed::SendEventMessage();
}

// ---- FsmUpdatePackageManifest

void FsmUpdatePackageManifest::OnEnter() {
    PatchStatesChange::SendEventMessage(kTips);
    StartTask(Run());
}

Task FsmUpdatePackageManifest::Run() {
    co_await RealSeconds{kStepWait};
    auto package = AssetPackageService::GetPackage(Text("PackageName"));
    // The version comes from the blackboard, so FsmUpdatePackageVersion must have succeeded
    // before; a retry of this state reuses the stored value without asking for the version again.
    auto operation =
        package ? package->UpdatePackageManifestAsync(Text("PackageVersion"), false, 60) : nullptr;
    if (operation) co_await WaitFor(operation);
    if (operation && operation->Status() == EOperationStatus::Succeed) {
        _machine->ChangeState<FsmCreatePackageDownloader>();
        co_return;
    }
    Log::Warning(operation ? operation->Error() : "the package is not there");
    // The retry leads back to this state only, not to the version request.
    OfferRetry<UserTryUpdatePatchManifest>();
    PatchManifestUpdateFailed::SendEventMessage();
}

// ---- FsmCreatePackageDownloader

void FsmCreatePackageDownloader::OnEnter() {
    PatchStatesChange::SendEventMessage(kTips);
    StartTask(Run());
}

Task FsmCreatePackageDownloader::Run() {
    co_await RealSeconds{kStepWait};
    const std::vector<std::string> tags = PatchDownloadFlag::GetFlagContents();
    Log::Info(fmt::format("检测标签 {} 创建下载器！", fmt::join(tags, ";")));
    auto package = AssetPackageService::GetPackage(Text("PackageName"));
    auto downloader =
        package ? package->CreateResourceDownloader(tags, kMaxDownloading, kFailedTryAgain, kTimeoutSeconds)
                : nullptr;
    if (!downloader) {
        // Nothing to wait for: offer the same retry as a failed download.
        OfferRetry<UserTryDownloadWebFiles>();
        WebFileDownloadFailed::SendEventMessage(Text("PackageName"), "no downloader could be created");
        co_return;
    }
    // FsmDownloadPackageFiles and FsmDownloadPackageOver fetch the downloader under this key. Each
    // pass through this state replaces it, so a retry after a failed download works with a fresh
    // one.
    SetValue("Downloader", downloader);

    if (downloader->TotalDownloadCount() == 0) {
        Log::Info("Not found any download files !");
        // Everything is in the cache already (an earlier run stored the last file but stopped before
        // it saved the version): the new version is made permanent now, or it never would be.
        if (package->HasUnsavedVersion() && package->SavePackageVersion()) {
            Log::InfoF("package version {0} saved: all its files were in the cache",
                       package->GetPackageVersion());
            // Updated only after a successful save, so the version reported at the end is never
            // one that failed to become permanent here.
            SetValue("LocalPackageVersion", package->GetPackageVersion());
        }
        _machine->ChangeState<FsmUpdaterDone>();
        co_return;
    }

    // The starting value lies above kMinimumStorage, so a failed query leads to the download offer
    // and not to the storage message.
    std::int64_t storage = 10000;
    try {
        storage = SDKProxy::GetAvailableStorage();
    } catch (const SdkCallError& e) {
        // The platform could not say; the download itself reports a full disk as a failed file.
        Log::Error(std::string("available storage: ") + e.what());
    }
    // The limit itself is too little: 1999 reports a full disk, 2000 offers the download.
    if (storage > kMinimumStorage) {
        OfferRetry<UserBeginDownloadWebFiles>();
        FoundUpdateFiles::SendEventMessage(downloader->TotalDownloadCount(),
                                           static_cast<std::int64_t>(downloader->TotalDownloadBytes()));
    } else {
        // No retry is offered with this event; the window's box for it quits the application.
        DiskNotEnough::SendEventMessage();
    }
}

// ---- FsmDownloadPackageFiles

FsmDownloadPackageFiles::~FsmDownloadPackageFiles() { Detach(); }

void FsmDownloadPackageFiles::OnEnter() {
    PatchStatesChange::SendEventMessage(kTips);
    StartTask(Run());
}

void FsmDownloadPackageFiles::OnExit() {
    // The task is stopped before the downloader is cancelled, so the cancellation cannot resume
    // Run in a state that is being left.
    PatchStateNode::OnExit();
    Detach();
}

// Gives the downloader back. Both OnExit and the destructor call this; the second call finds
// downloader_ empty and does nothing. The earlier callbacks are restored before the cancel, so
// anything the cancel reports goes to them and raises no patch event from this state.
void FsmDownloadPackageFiles::Detach() {
    if (!downloader_) return;
    downloader_->onDownloadError = std::move(previousError_);
    downloader_->onDownloadProgress = std::move(previousProgress_);
    // A moved-from std::function has an unspecified value, so both are emptied explicitly.
    previousError_ = nullptr;
    previousProgress_ = nullptr;
    // A finished downloader is left as it is; only a running one is cancelled.
    if (!downloader_->IsDone()) downloader_->CancelDownload();
    downloader_.reset();
}

Task FsmDownloadPackageFiles::Run() {
    downloader_ = _machine->GetBlackboardValue("Downloader").AsObject<ResourceDownloaderOperation>();
    // The same state object serves every attempt, so the flag of an earlier failure must be
    // cleared.
    reportedFailure_ = false;
    if (!downloader_) {
        OfferRetry<UserTryDownloadWebFiles>();
        WebFileDownloadFailed::SendEventMessage(Text("PackageName"), "no downloader was created");
        co_return;
    }
    // The callbacks already present are kept before being replaced; the new ones call them first
    // and Detach puts them back.
    previousError_ = downloader_->onDownloadError;
    previousProgress_ = downloader_->onDownloadProgress;
    downloader_->onDownloadError = [this](const std::string& fileName, const std::string& error) {
        // A copy: the call may end this state's hold on the downloader.
        if (const auto previous = previousError_) previous(fileName, error);
        // Set before the event goes out, so the check after the wait sends no second failure for
        // the same download. Each failed file renews the offer and sends its own event.
        reportedFailure_ = true;
        OfferRetry<UserTryDownloadWebFiles>();
        WebFileDownloadFailed::SendEventMessage(fileName, error);
    };
    downloader_->onDownloadProgress = [this](int totalCount, int currentCount, std::uint64_t totalBytes,
                                             std::uint64_t currentBytes) {
        if (const auto previous = previousProgress_)
            previous(totalCount, currentCount, totalBytes, currentBytes);
        DownloadProgressUpdate::SendEventMessage(totalCount, currentCount,
                                                 static_cast<std::int64_t>(totalBytes),
                                                 static_cast<std::int64_t>(currentBytes));
    };
    downloader_->BeginDownload();
    // Run holds its own reference over the wait and afterwards, independent of downloader_, which
    // Detach resets.
    const auto downloader = downloader_;
    co_await WaitFor(downloader);

    if (downloader->Status() == EOperationStatus::Succeed) {
        Log::InfoF("downloaded {0} files, {1} bytes", downloader->DownloadedNames().size(),
                   downloader->CurrentDownloadBytes());
        _machine->ChangeState<FsmDownloadPackageOver>();
        co_return;
    }
    // A downloader that ends without naming a file (it could not start, it was stopped) still ends
    // in the failure the window offers a retry for.
    if (!reportedFailure_) {
        OfferRetry<UserTryDownloadWebFiles>();
        WebFileDownloadFailed::SendEventMessage(downloader->PackageName(), downloader->Error());
    }
}

// ---- FsmDownloadPackageOver

std::string FsmDownloadPackageOver::DownloadLogFileName(const std::tm& localTime) {
    // A four-digit year gives 15 characters plus the terminator, well within the buffer. 7 March
    // 2024, 09:05 becomes "2024-03-07-0905.log"; two downloads within one minute get the same
    // name.
    char name[32];
    std::strftime(name, sizeof(name), "%Y-%m-%d-%H%M", &localTime);
    return std::string(name) + ".log";
}

// Does all its work during entry, without a task or a status text, and moves on at once.
void FsmDownloadPackageOver::OnEnter() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    const std::string path = Application::Current().persistentDataPath() + "/" + DownloadLogFileName(local);

    std::string content;
    // Without a downloader the log is still written, with no content.
    if (auto downloader =
            _machine->GetBlackboardValue("Downloader").AsObject<ResourceDownloaderOperation>()) {
        for (const std::string& name : downloader->DownloadedNames()) content += name + "\n";
    }
    std::string error;
    // A log that cannot be written is reported but does not hold up the update.
    if (!WriteFileAtomically(path, content, error)) Log::Error("download log: " + error);

    // Once the new version is permanent it is the local one: the final state reports it as
    // ApplicationConst.ResVer (and the "enter" event as inner_version).
    auto package = AssetPackageService::GetPackage(Text("PackageName"));
    // If the save fails, "LocalPackageVersion" keeps its earlier value and the flow still
    // continues.
    if (package && package->SavePackageVersion())
        SetValue("LocalPackageVersion", package->GetPackageVersion());
    _machine->ChangeState<FsmClearPackageCache>();
}

// ---- FsmClearPackageCache

void FsmClearPackageCache::OnEnter() {
    PatchStatesChange::SendEventMessage(kTips);
    StartTask(Run());
}

Task FsmClearPackageCache::Run() {
    auto package = AssetPackageService::GetPackage(Text("PackageName"));
    auto operation = package ? package->ClearUnusedCacheFilesAsync() : nullptr;
    if (operation) co_await WaitFor(operation);
    // The outcome of the clean-up is not checked: leftover cache files do not keep the player out
    // of the game.
    _machine->ChangeState<FsmUpdaterDone>();
}

// ---- FsmUpdaterDone

void FsmUpdaterDone::OnEnter() {
    PatchStatesChange::SendEventMessage(kTips);
    UpdateProgress::SendEventMessage(0.0f);
    // Both versions are published before the task starts, so they are in place by the time
    // "CanEnterGame" is set.
    ApplicationConst::SetAppVer(Text("LocalAppVersion"));
    ApplicationConst::SetResVer(Text("LocalPackageVersion"));
    StartTask(Run());
}

Task FsmUpdaterDone::Run() {
    co_await Seconds{0.2};
    UpdateProgress::SendEventMessage(0.5f);
    // Warming up is optional. A missing asset or an unreadable record, the latter logged, still
    // leads to full progress and entry into the game.
    if (ApplicationConst::AssetbundleMode) {
        auto asset = AssetsManager::Instance()->LoadAsset<DataAsset>("shadervariants", "Collector",
                                                                     "VariantCollection");
        if (asset) {
            ShaderVariantCollection collection;
            collection.SetName("VariantCollection");
            std::string error;
            if (ReadShaderVariantRecord(asset->Record(), collection, error)) {
                collection.WarmUp();
            } else {
                Log::Error("Collector/VariantCollection: " + error);
            }
        }
    }
    UpdateProgress::SendEventMessage(1.0f);
    // Comes last because PatchOperation::OnUpdate finishes the whole operation once it sees this
    // value.
    SetValue("CanEnterGame", true);
}

}  // namespace tessary
