#pragma once
// PlayWhileDownload: the scripts' entry point for content that is not on the device yet. They ask
// whether an asset or a set of tags still needs files from the repository, and fetch tags while the
// game runs: in the background (play goes on at once) or in the foreground, behind the update window
// (PlayWhileOperation). A download that succeeds records its tags (PatchDownloadFlag), so every later
// start-up update keeps them current.
//
// Every request keeps its own record (tags, mode, window, script functions, downloader), so a newer
// request never sees an older one's end: the older one records its own tags and calls its own
// functions. `_downloadInfo` shows the newest request while it is running.
//
// A failed download is retried with a new downloader, without limit; in the background after 2 s of
// real time, doubling up to 30 s; in the foreground when the player confirms the window's message.
// A retry that finds nothing left to download ends the request as a success.
//
// Script functions: `callback()` when the game may go on (background: at once; foreground: after
// success, once the window is gone); `downOver(succeeded)` when the request's first downloader ends;
// `downProgress(totalCount, currentCount, totalBytes, currentBytes)` while that downloader runs, and
// released when it reports everything fetched. Each is released after its last call (or when the
// request ends without calling it).
//
// Main thread only: the downloader's notifications arrive in the package service's loop.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class SceneObject;
class ResourceDownloaderOperation;
class Task;

// The record of one request. Default (no tags): no request.
struct DownloadInfo {
    Handle<SceneObject> downloadPanel;  // the update window of a foreground download
    std::vector<std::string> cacheTags;
    bool inBackground = false;
    std::int32_t downMaxNumber = 0;
    std::int64_t tryAgainTimes = 0;

    static void Reflect(ClassBuilder<DownloadInfo>& c);
};

class PlayWhileDownload {
public:
    static constexpr std::int32_t kDownMaxNumber = 10;
    static constexpr std::int64_t kTryAgainTimes = 3;
    static constexpr double kTimeoutSeconds = 60;
    // The wait before the first automatic retry, doubled after each failure up to the longest.
    static constexpr double kFirstRetryDelay = 2;
    static constexpr double kLongestRetryDelay = 30;

    enum NetworkType : int { None = 0, Mobile = 1, LocalNetwork = 2 };

    static bool IsWifi();
    static int GetNetWorkType();

    // Whether the asset at "Assets/" + location in the default package needs files from the
    // repository, and the tags of its bundle; (false, {}) for an empty or unknown location.
    static std::pair<bool, std::vector<std::string>> IsNeedDownload(const std::string& location);
    // "" when no file of the tags is missing, else "<file count>;<total bytes>". Starts nothing.
    static std::string HasDownloadFileOfTag(const std::vector<std::string>& tags);
    static void CheckPlayWhileDownload(bool inBackground, const std::vector<std::string>& tags,
                                       LuaFunction callback, LuaFunction downOver, LuaFunction downProgress);

    // The newest request while it runs, else the default record.
    static DownloadInfo _downloadInfo();
    // Requests still running (each until its success, or until its task is stopped).
    static int RunningRequestCount();

    static void Reflect(ClassBuilder<PlayWhileDownload>& c);
};

}  // namespace tessary
