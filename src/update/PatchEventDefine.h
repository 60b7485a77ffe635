#pragma once
// The patch events: what the update flow's states (and the downloader they run) report to the update
// window. Each class has a static SendEventMessage taking its fields, which builds the message and
// sends it on the default message bus, so every listener has heard it when the call returns.
#include <cstdint>
#include <string>

#include "platform/fsm/IEventMessage.h"

namespace tessary::PatchEventDefine {

// Every state on entry, with its status text.
class PatchStatesChange : public IEventMessage {
public:
    std::string Tips;
    static void SendEventMessage(const std::string& tips);
};

// The package initialisation failed.
class InitializeFailed : public IEventMessage {
public:
    static void SendEventMessage();
};

// Fetching the remote setting file failed.
class GetRemoteConfigFailed : public IEventMessage {
public:
    static void SendEventMessage();
};

// Asking the repository for the newest package version failed.
class PackageVersionUpdateFailed : public IEventMessage {
public:
    static void SendEventMessage();
};

// Loading the manifest of the newest version failed.
class PatchManifestUpdateFailed : public IEventMessage {
public:
    static void SendEventMessage();
};

// Files to download were found and the storage suffices; the flow waits for the player.
class FoundUpdateFiles : public IEventMessage {
public:
    std::int32_t TotalCount = 0;
    std::int64_t TotalSizeBytes = 0;
    static void SendEventMessage(std::int32_t totalCount, std::int64_t totalSizeBytes);
};

// Files to download were found but the storage does not suffice.
class DiskNotEnough : public IEventMessage {
public:
    static void SendEventMessage();
};

class DownloadProgressUpdate : public IEventMessage {
public:
    std::int32_t TotalDownloadCount = 0;
    std::int32_t CurrentDownloadCount = 0;
    std::int64_t TotalDownloadSizeBytes = 0;
    std::int64_t CurrentDownloadSizeBytes = 0;
    static void SendEventMessage(std::int32_t totalDownloadCount, std::int32_t currentDownloadCount,
                                 std::int64_t totalDownloadSizeBytes, std::int64_t currentDownloadSizeBytes);
};

// A file finally failed to download (after the downloader's own attempts).
class WebFileDownloadFailed : public IEventMessage {
public:
    std::string FileName;
    std::string Error;
    static void SendEventMessage(const std::string& fileName, const std::string& error);
};

// Progress of the last state, 0 to 1.
class UpdateProgress : public IEventMessage {
public:
    float progress = 0.0f;
    static void SendEventMessage(float progress);
};

// A newer application is published; no state of the start-up flow sends it.
class FoundNewAppVersion : public IEventMessage {
public:
    std::string apkDownloadUrl;
    static void SendEventMessage(const std::string& apkDownloadUrl = {});
};

}  // namespace tessary::PatchEventDefine
