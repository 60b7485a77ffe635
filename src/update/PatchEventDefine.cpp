/*
 * Builds each patch event from its arguments and sends it on the default event bus. The senders
 * are static and keep no state between calls: every call makes a fresh message, so nothing carries
 * over from an earlier one. Events without fields are sent as temporaries, the others are filled
 * in field by field first.
 */
#include "update/PatchEventDefine.h"

#include "platform/fsm/EventBus.h"

namespace tessary::PatchEventDefine {

// Called on entry by the update states, before they start their work, so the status text is shown
// while the work runs.
void PatchStatesChange::SendEventMessage(const std::string& tips) {
    PatchStatesChange message;
    message.Tips = tips;
    EventBus::Default().SendMessage(message);
}

void InitializeFailed::SendEventMessage() { EventBus::Default().SendMessage(InitializeFailed{}); }

void GetRemoteConfigFailed::SendEventMessage() { EventBus::Default().SendMessage(GetRemoteConfigFailed{}); }

void PackageVersionUpdateFailed::SendEventMessage() {
    EventBus::Default().SendMessage(PackageVersionUpdateFailed{});
}

void PatchManifestUpdateFailed::SendEventMessage() {
    EventBus::Default().SendMessage(PatchManifestUpdateFailed{});
}

void FoundUpdateFiles::SendEventMessage(std::int32_t totalCount, std::int64_t totalSizeBytes) {
    // The count is 32 bits wide but the size is 64, since a byte total can pass the 2 GB that a
    // signed 32-bit value holds.
    FoundUpdateFiles message;
    message.TotalCount = totalCount;
    message.TotalSizeBytes = totalSizeBytes;
    EventBus::Default().SendMessage(message);
}

void DiskNotEnough::SendEventMessage() { EventBus::Default().SendMessage(DiskNotEnough{}); }

// Each total comes before its current value, first the counts and then the bytes. Neighbouring
// parameters share a type, so swapped arguments would compile without an error.
void DownloadProgressUpdate::SendEventMessage(std::int32_t totalDownloadCount,
                                              std::int32_t currentDownloadCount,
                                              std::int64_t totalDownloadSizeBytes,
                                              std::int64_t currentDownloadSizeBytes) {
    DownloadProgressUpdate message;
    message.TotalDownloadCount = totalDownloadCount;
    message.CurrentDownloadCount = currentDownloadCount;
    message.TotalDownloadSizeBytes = totalDownloadSizeBytes;
    message.CurrentDownloadSizeBytes = currentDownloadSizeBytes;
    EventBus::Default().SendMessage(message);
}

void WebFileDownloadFailed::SendEventMessage(const std::string& fileName, const std::string& error) {
    WebFileDownloadFailed message;
    message.FileName = fileName;
    message.Error = error;
    EventBus::Default().SendMessage(message);
}

// The value is passed on as given; keeping it between 0 and 1 is up to the caller.
void UpdateProgress::SendEventMessage(float value) {
    UpdateProgress message;
    message.progress = value;
    EventBus::Default().SendMessage(message);
}

// The address may be empty, which is the declared default, so a listener has to cope with an event
// that carries none.
void FoundNewAppVersion::SendEventMessage(const std::string& apkDownloadUrl) {
    FoundNewAppVersion message;
    message.apkDownloadUrl = apkDownloadUrl;
    EventBus::Default().SendMessage(message);
}

}  // namespace tessary::PatchEventDefine
