#pragma once
// The update flow's states after the package initialisation: newest version, manifest, downloader,
// download, download bookkeeping, cache clean-up and the final state that lets the game start.
// Their texts are the status lines the update window shows on entry.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "update/PatchStateNode.h"

namespace tessary {

class ResourceDownloaderOperation;

// Asks the repository for the newest package version (stored as "PackageVersion").
class FsmUpdatePackageVersion : public PatchStateNode {
public:
    static constexpr const char* kTips = "获取最新的资源版本 !";
    void OnEnter() override;

private:
    Task Run();
};

// Loads the manifest of "PackageVersion" without making that version permanent yet.
class FsmUpdatePackageManifest : public PatchStateNode {
public:
    static constexpr const char* kTips = "更新资源清单！";
    void OnEnter() override;

private:
    Task Run();
};

// Lists the missing files of the flagged tags and offers the download (or reports too little storage).
class FsmCreatePackageDownloader : public PatchStateNode {
public:
    static constexpr const char* kTips = "创建补丁下载器！";
    static constexpr int kMaxDownloading = 10;
    static constexpr int kFailedTryAgain = 3;
    static constexpr double kTimeoutSeconds = 60;
    // Storage (as the platform reports it) above this is enough.
    static constexpr std::int64_t kMinimumStorage = 1999;
    void OnEnter() override;

private:
    Task Run();
};

// Runs the downloader, forwarding its progress and per-file failures as patch events.
class FsmDownloadPackageFiles : public PatchStateNode {
public:
    static constexpr const char* kTips = "开始下载补丁文件！";
    void OnEnter() override;
    // Also stops a download still running (the player chose to retry while other files were still
    // coming), so that only one downloader ever writes into the cache.
    void OnExit() override;
    ~FsmDownloadPackageFiles() override;

private:
    Task Run();
    void Detach();

    std::shared_ptr<ResourceDownloaderOperation> downloader_;
    // Notifications that another owner of the downloader routed before this state (a background
    // request's script functions): still called, and put back when the state lets the downloader go.
    std::function<void(const std::string&, const std::string&)> previousError_;
    std::function<void(int, int, std::uint64_t, std::uint64_t)> previousProgress_;
    bool reportedFailure_ = false;
};

// Writes the download log, makes the loaded manifest version permanent and moves on.
class FsmDownloadPackageOver : public PatchStateNode {
public:
    void OnEnter() override;
    // "yyyy-MM-dd-HHmm.log" of a local time.
    static std::string DownloadLogFileName(const std::tm& localTime);
};

// Deletes cache files the active manifest does not use.
class FsmClearPackageCache : public PatchStateNode {
public:
    static constexpr const char* kTips = "清理未使用的缓存文件！";
    void OnEnter() override;

private:
    Task Run();
};

// Settles the versions, warms the shader variants up and lets the game be entered.
class FsmUpdaterDone : public PatchStateNode {
public:
    static constexpr const char* kTips = "正在进入游戏...";
    void OnEnter() override;

private:
    Task Run();
};

}  // namespace tessary
