#include "update/PlayWhileDownload.h"

#include <algorithm>

#include "assets/AssetsManager.h"
#include "boot/BuiltinResources.h"
#include "boot/Main.h"
#include "platform/app/Application.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/log/Log.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tasks/Waits.h"
#include "update/PatchDownloadFlag.h"
#include "update/PlayWhileOperation.h"

namespace tessary {
namespace {

// One request of CheckPlayWhileDownload, owned by the task that runs it.
struct Request {
    DownloadInfo info;
    LuaFunction callBackFunc;
    LuaFunction downOverFunc;
    LuaFunction progressFunc;
    std::shared_ptr<ResourceDownloaderOperation> downloader;
    std::shared_ptr<PlayWhileOperation> operation;
    double retryDelay = PlayWhileDownload::kFirstRetryDelay;
    bool finished = false;

    ~Request();
};

// The newest request, and every request that has not finished.
std::weak_ptr<Request> gCurrent;
std::vector<std::weak_ptr<Request>> gRunning;

// A held function for the last time: it is released after the call, whatever the call does.
template <class... A>
void CallLast(LuaFunction& function, const A&... args) {
    if (!function) return;
    const LuaFunction held = std::move(function);
    function = LuaFunction();
    held.Call(args...);
    LuaFunction(held).Release();
}

void Drop(LuaFunction& function) {
    function.Release();
    function = LuaFunction();
}

// The downloader no longer reports to the request; one still running stops.
void Detach(const std::shared_ptr<ResourceDownloaderOperation>& downloader) {
    if (!downloader) return;
    downloader->onDownloadProgress = nullptr;
    downloader->onDownloadOver = nullptr;
    downloader->onStartDownloadFile = nullptr;
    if (!downloader->IsDone()) downloader->CancelDownload();
}

void DestroyPanel(DownloadInfo& info) {
    if (SceneObject* panel = info.downloadPanel.TryGet()) {
        if (World* world = panel->world()) world->DestroyImmediate(panel);
    }
    info.downloadPanel.Reset();
}

Request::~Request() {
    if (operation) operation->Stop();
    Detach(downloader);
    DestroyPanel(info);
    Drop(callBackFunc);
    Drop(downOverFunc);
    Drop(progressFunc);
}

std::shared_ptr<AssetPackage> ReadyPackage() {
    if (!AssetPackageService::IsInitialized()) return nullptr;
    auto package = AssetPackageService::TryGetPackage(AssetsManager::DefaultPackage());
    return package && package->IsInitialized() ? package : nullptr;
}

// The package lists everything it lacks only while it is online; offline, an empty list says nothing
// about what is on the device.
bool ListsMissingFiles(const AssetPackage& package) {
    return package.PlayMode() == EPlayMode::HostPlayMode || package.PlayMode() == EPlayMode::WebPlayMode;
}

std::shared_ptr<ResourceDownloaderOperation> CreateDownload(const std::vector<std::string>& tags) {
    auto package = ReadyPackage();
    if (!package) return nullptr;
    auto downloader = package->CreateResourceDownloader(tags, PlayWhileDownload::kDownMaxNumber,
                                                        PlayWhileDownload::kTryAgainTimes,
                                                        PlayWhileDownload::kTimeoutSeconds);
    Log::WarningF("download count == {0}", downloader->TotalDownloadCount());
    return downloader;
}

// Progress step: every report to downProgress, which is released once everything is fetched.
void OnProgress(Request& request, int totalCount, int currentCount, std::uint64_t totalBytes,
                std::uint64_t currentBytes) {
    if (!request.progressFunc) return;
    if (currentCount == totalCount || currentBytes == totalBytes) {
        CallLast(request.progressFunc, totalCount, currentCount, static_cast<std::int64_t>(totalBytes),
                 static_cast<std::int64_t>(currentBytes));
        return;
    }
    const LuaFunction held = request.progressFunc;
    held.Call(totalCount, currentCount, static_cast<std::int64_t>(totalBytes),
              static_cast<std::int64_t>(currentBytes));
}

// End step of a downloader: downOver hears the first end only; downProgress is done either way.
void OnOver(Request& request, bool succeeded) {
    CallLast(request.downOverFunc, succeeded);
    Drop(request.progressFunc);
}

void Route(const std::shared_ptr<Request>& request,
           const std::shared_ptr<ResourceDownloaderOperation>& downloader) {
    const std::weak_ptr<Request> weak = request;
    downloader->onDownloadProgress = [weak](int totalCount, int currentCount, std::uint64_t totalBytes,
                                            std::uint64_t currentBytes) {
        if (const auto held = weak.lock())
            OnProgress(*held, totalCount, currentCount, totalBytes, currentBytes);
    };
    downloader->onStartDownloadFile = nullptr;
    downloader->onDownloadOver = [weak](bool succeeded) {
        if (const auto held = weak.lock()) OnOver(*held, succeeded);
    };
    request->downloader = downloader;
}

// The request is over (success, or it cannot go on): its window goes, its remaining functions except
// `callback` are released, and it stops being the current one.
void Reset(const std::shared_ptr<Request>& request) {
    request->finished = true;
    if (request->operation) request->operation->Stop();
    request->operation.reset();
    Detach(request->downloader);
    DestroyPanel(request->info);
    Drop(request->downOverFunc);
    Drop(request->progressFunc);
    if (gCurrent.lock() == request) gCurrent.reset();
    std::erase_if(gRunning, [&](const std::weak_ptr<Request>& w) {
        const auto held = w.lock();
        return !held || held == request;
    });
}

// A success: the tags are recorded, the request reset, and `callback` called (the foreground's only
// now, after its window is gone; the background's was called at the start).
void Complete(const std::shared_ptr<Request>& request) {
    PatchDownloadFlag::SetDownloadCompleted(request->info.cacheTags);
    Reset(request);
    CallLast(request->callBackFunc);
}

void ShowPanel(DownloadInfo& info) {
    if (info.downloadPanel.TryGet()) return;
    const SceneObject* window = BuiltinResources::Load(Main::kPatchWindowTemplate);
    Behaviour* host = PersistentTaskHost::Get();
    World* world = host ? host->world() : World::Current();
    if (!window || !world) return;
    SceneObject* uiRoot = world->FindWithTag(Main::kUiRootTag);
    if (!uiRoot) Log::ErrorF("no scene object tagged {0}: the update window has no parent", Main::kUiRootTag);
    info.downloadPanel = world->Instantiate(*window, uiRoot ? uiRoot->transform() : nullptr, false);
}

// One attempt in the background: true on success.
Task RunBackground(std::shared_ptr<Request> request, bool* succeeded) {
    CallLast(request->callBackFunc);
    const auto downloader = request->downloader;
    downloader->BeginDownload();
    co_await WaitFor(downloader);
    *succeeded = downloader->Status() == EOperationStatus::Succeed;
    if (*succeeded) {
        Log::Info("后台下载完成！");
    } else {
        Log::Error("后台下载失败，错误信息：" + downloader->Error());
    }
}

// One attempt in the foreground, behind the update window: true on success.
Task RunForeground(std::shared_ptr<Request> request, bool* succeeded) {
    ShowPanel(request->info);
    const auto downloader = request->downloader;
    auto operation = std::make_shared<PlayWhileOperation>(downloader);
    request->operation = operation;
    AssetPackageService::StartOperation(operation);
    co_await WaitFor(operation);
    *succeeded = operation->Status() == EOperationStatus::Succeed;
    if (!*succeeded) Log::Error("显示下载失败，错误信息：" + downloader->Error());
}

Task RunRequest(std::shared_ptr<Request> request) {
    for (;;) {
        bool succeeded = false;
        if (request->info.inBackground) {
            co_await RunBackground(request, &succeeded);
        } else {
            co_await RunForeground(request, &succeeded);
        }
        // The attempt's end is its downloader's end, even before the downloader's own notification:
        // the window offers the retry as soon as a file fails, while the other transfers are still
        // stopping, and a downloader replaced then is detached without a word. Without this the
        // retry's downloader would be heard as the first one.
        OnOver(*request, succeeded);
        if (succeeded) {
            Complete(request);
            co_return;
        }
        // Automatic retries wait, longer after each failure; the foreground's retry is the player's.
        if (request->info.inBackground) {
            co_await RealSeconds{request->retryDelay};
            request->retryDelay = std::min(request->retryDelay * 2, PlayWhileDownload::kLongestRetryDelay);
        }
        auto next = CreateDownload(request->info.cacheTags);
        if (!next) {
            Log::Error("retrying the download: the content package is not ready; the request ends");
            Reset(request);
            co_return;
        }
        if (next->TotalDownloadCount() == 0) {
            // What failed before is in the cache by now: the request is complete.
            Complete(request);
            co_return;
        }
        Log::Info("开始重试下载");
        Detach(request->downloader);
        Route(request, next);
    }
}

}  // namespace

void DownloadInfo::Reflect(ClassBuilder<DownloadInfo>& c) {
    c.ValueType().Doc("The record of a content download started by CheckPlayWhileDownload.");
    c.Field("downloadPanel", &DownloadInfo::downloadPanel).Doc("the update window of a foreground download");
    c.Field("cacheTags", &DownloadInfo::cacheTags);
    c.Field("inBackground", &DownloadInfo::inBackground);
    c.Field("downMaxNumber", &DownloadInfo::downMaxNumber);
    c.Field("tryAgainTimes", &DownloadInfo::tryAgainTimes);
}

bool PlayWhileDownload::IsWifi() { return GetNetWorkType() == LocalNetwork; }

int PlayWhileDownload::GetNetWorkType() {
    switch (Application::Current().internetReachability()) {
        case NetworkReachability::NotReachable:
            return None;
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return Mobile;
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return LocalNetwork;
    }
    return None;
}

std::pair<bool, std::vector<std::string>> PlayWhileDownload::IsNeedDownload(const std::string& location) {
    if (location.empty()) return {false, {}};
    auto package = ReadyPackage();
    if (!package) {
        Log::Warning("IsNeedDownload: the content package is not initialised");
        return {false, {}};
    }
    const std::string address = "Assets/" + location;
    const AssetInfo info = package->GetAssetInfo(address);
    if (!info.IsValid()) {
        Log::WarningF("IsNeedDownload: {0}", info.error);
        return {false, {}};
    }
    return {package->IsNeedDownloadFromRemote(address), info.tags};
}

std::string PlayWhileDownload::HasDownloadFileOfTag(const std::vector<std::string>& tags) {
    auto package = ReadyPackage();
    if (!package) {
        Log::Warning("HasDownloadFileOfTag: the content package is not initialised");
        return {};
    }
    const auto downloader =
        package->CreateResourceDownloader(tags, kDownMaxNumber, kTryAgainTimes, kTimeoutSeconds);
    if (downloader->TotalDownloadCount() == 0) return {};
    return std::to_string(downloader->TotalDownloadCount()) + ";" +
           std::to_string(downloader->TotalDownloadBytes());
}

void PlayWhileDownload::CheckPlayWhileDownload(bool inBackground, const std::vector<std::string>& tags,
                                               LuaFunction callback, LuaFunction downOver,
                                               LuaFunction downProgress) {
    Log::WarningF("CheckPlayWhileDownload  是否后台 {0}", inBackground ? "True" : "False");
    auto package = ReadyPackage();
    if (!package) {
        Log::Warning("CheckPlayWhileDownload: the content package is not initialised; nothing is downloaded");
        CallLast(callback);
        return;
    }
    auto downloader = CreateDownload(tags);
    if (downloader->TotalDownloadCount() == 0) {
        Log::Warning("没有需要下载的资源文件！");
        // Online, nothing missing means the tags are complete on the device (an earlier run may have
        // fetched them and stopped before recording them): they are kept current from now on.
        if (ListsMissingFiles(*package)) PatchDownloadFlag::SetDownloadCompleted(tags);
        CallLast(callback);
        return;
    }
    Behaviour* host = PersistentTaskHost::Get();
    if (!host) {
        Log::Error("CheckPlayWhileDownload: no task host; nothing is downloaded");
        return;
    }

    auto request = std::make_shared<Request>();
    request->info.cacheTags = tags;
    request->info.inBackground = inBackground;
    request->info.downMaxNumber = kDownMaxNumber;
    request->info.tryAgainTimes = kTryAgainTimes;
    request->callBackFunc = std::move(callback);
    request->downOverFunc = std::move(downOver);
    request->progressFunc = std::move(downProgress);
    Route(request, downloader);
    gCurrent = request;
    std::erase_if(gRunning, [](const std::weak_ptr<Request>& w) { return w.expired(); });
    gRunning.push_back(request);
    host->StartCoroutine(RunRequest(request));
}

DownloadInfo PlayWhileDownload::_downloadInfo() {
    const auto current = gCurrent.lock();
    return current ? current->info : DownloadInfo{};
}

int PlayWhileDownload::RunningRequestCount() {
    int count = 0;
    for (const auto& w : gRunning) {
        const auto held = w.lock();
        count += held && !held->finished ? 1 : 0;
    }
    return count;
}

}  // namespace tessary
