/*
 * Puts the update subsystem's classes into the class registry under the names scripts use, and
 * plugs the update flow into the asset manager. The two public calls are independent:
 * RegisterUpdateTypes does its work once per process, whereas InstallUpdateFlow sets the asset log
 * and the operation factory each time it is called. Messages without fields share the
 * RegisterSignal helper, while those with fields are described one by one, each with its fields
 * and a static SendEventMessage. The helpers in the unnamed namespace run only through
 * RegisterUpdateTypes.
 */
#include "update/UpdateTypes.h"

#include <memory>

#include "assets/AssetsManager.h"
#include "platform/assetpkg/GameQueryServices.h"
#include "platform/assetpkg/StreamingAssetsHelper.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "update/AssetLog.h"
#include "update/PatchDownloadFlag.h"
#include "update/PatchEventDefine.h"
#include "update/PatchOperation.h"
#include "update/PatchWindow.h"
#include "update/PlayWhileDownload.h"
#include "update/UpdateView.h"
#include "update/UserEventDefine.h"

namespace tessary {
namespace {

using namespace PatchEventDefine;
using namespace UserEventDefine;

// A message class without fields: its SendEventMessage only.
template <class TMessage>
void RegisterSignal(ClassRegistry& classes, const char* name, const char* doc) {
    // The lambda captures the doc pointer and not a copy of the text, so callers should pass
    // string literals, which live as long as the program.
    classes.Register<TMessage>(name, [doc](ClassBuilder<TMessage>& c) {
        c.Doc(doc);
        c.StaticMethod("SendEventMessage", &TMessage::SendEventMessage);
    });
}

// Messages from the update states to the window. The strings are what scripts see, so renaming a
// C++ class or field does not change them, but editing a string here breaks scripts that use it.
void RegisterPatchEvents(ClassRegistry& classes) {
    classes.Register<PatchStatesChange>("PatchEventDefine.PatchStatesChange", [](auto& c) {
        c.Doc("every update state on entry, with its status text");
        c.Field("Tips", &PatchStatesChange::Tips);
        // Args names the parameters of SendEventMessage in their order, so this list has to follow
        // any change to the function's signature.
        c.StaticMethod("SendEventMessage", &PatchStatesChange::SendEventMessage).Args({"tips"});
    });
    RegisterSignal<InitializeFailed>(classes, "PatchEventDefine.InitializeFailed",
                                     "the package initialisation failed");
    RegisterSignal<GetRemoteConfigFailed>(classes, "PatchEventDefine.GetRemoteConfigFailed",
                                          "fetching the remote setting file failed");
    RegisterSignal<PackageVersionUpdateFailed>(classes, "PatchEventDefine.PackageVersionUpdateFailed",
                                               "asking for the newest package version failed");
    RegisterSignal<PatchManifestUpdateFailed>(classes, "PatchEventDefine.PatchManifestUpdateFailed",
                                              "loading the manifest failed");
    // This message and DiskNotEnough are the two outcomes when there are files to download; only
    // this one carries the count and size, which the window needs to word its offer.
    classes.Register<FoundUpdateFiles>("PatchEventDefine.FoundUpdateFiles", [](auto& c) {
        c.Doc("files to download were found and the storage suffices");
        c.Field("TotalCount", &FoundUpdateFiles::TotalCount);
        c.Field("TotalSizeBytes", &FoundUpdateFiles::TotalSizeBytes);
        c.StaticMethod("SendEventMessage", &FoundUpdateFiles::SendEventMessage)
            .Args({"totalCount", "totalSizeBytes"});
    });
    RegisterSignal<DiskNotEnough>(classes, "PatchEventDefine.DiskNotEnough",
                                  "files to download were found but the storage does not suffice");
    // Count and size each come as a total followed by the current value. The argument names keep
    // that order, and since all four are numbers, a script that swaps two of them gets wrong
    // progress and not an error.
    classes.Register<DownloadProgressUpdate>("PatchEventDefine.DownloadProgressUpdate", [](auto& c) {
        c.Doc("progress of the download");
        c.Field("TotalDownloadCount", &DownloadProgressUpdate::TotalDownloadCount);
        c.Field("CurrentDownloadCount", &DownloadProgressUpdate::CurrentDownloadCount);
        c.Field("TotalDownloadSizeBytes", &DownloadProgressUpdate::TotalDownloadSizeBytes);
        c.Field("CurrentDownloadSizeBytes", &DownloadProgressUpdate::CurrentDownloadSizeBytes);
        c.StaticMethod("SendEventMessage", &DownloadProgressUpdate::SendEventMessage)
            .Args({"totalDownloadCount", "currentDownloadCount", "totalDownloadSizeBytes",
                   "currentDownloadSizeBytes"});
    });
    // Carries the file name and the reason, unlike the other failure messages here, which are
    // plain signals.
    classes.Register<WebFileDownloadFailed>("PatchEventDefine.WebFileDownloadFailed", [](auto& c) {
        c.Doc("a file finally failed to download");
        c.Field("FileName", &WebFileDownloadFailed::FileName);
        c.Field("Error", &WebFileDownloadFailed::Error);
        c.StaticMethod("SendEventMessage", &WebFileDownloadFailed::SendEventMessage)
            .Args({"fileName", "error"});
    });
    classes.Register<UpdateProgress>("PatchEventDefine.UpdateProgress", [](auto& c) {
        c.Doc("progress of the last update state, 0 to 1");
        // The script name starts with a lower-case letter, as the C++ field does, unlike the
        // fields of the messages above.
        c.Field("progress", &UpdateProgress::progress);
        c.StaticMethod("SendEventMessage", &UpdateProgress::SendEventMessage).Args({"progress"});
    });
    classes.Register<FoundNewAppVersion>("PatchEventDefine.FoundNewAppVersion", [](auto& c) {
        c.Doc("a newer application is published");
        c.Field("apkDownloadUrl", &FoundNewAppVersion::apkDownloadUrl);
        c.StaticMethod("SendEventMessage", &FoundNewAppVersion::SendEventMessage).Args({"apkDownloadUrl"});
    });
}

// The answers that travel the other way, from the window to the update flow. None has fields, so
// RegisterSignal covers them all, and the class of the message alone tells the flow which step to
// take.
void RegisterUserEvents(ClassRegistry& classes) {
    RegisterSignal<UserTryGetRemoteConfig>(classes, "UserEventDefine.UserTryGetRemoteConfig",
                                           "retry: fetch the remote setting file again");
    RegisterSignal<UserTryInitialize>(classes, "UserEventDefine.UserTryInitialize",
                                      "retry: initialise the package again");
    RegisterSignal<UserTryUpdatePackageVersion>(classes, "UserEventDefine.UserTryUpdatePackageVersion",
                                                "retry: ask for the newest package version again");
    RegisterSignal<UserTryUpdatePatchManifest>(classes, "UserEventDefine.UserTryUpdatePatchManifest",
                                               "retry: load the manifest again");
    RegisterSignal<UserTryDownloadWebFiles>(classes, "UserEventDefine.UserTryDownloadWebFiles",
                                            "retry: download what is still missing");
    RegisterSignal<UserBeginDownloadWebFiles>(classes, "UserEventDefine.UserBeginDownloadWebFiles",
                                              "start the offered download");
}

}  // namespace

void RegisterUpdateTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the registrations run, so a repeated or nested call returns at once and no class
    // is registered twice.
    registered = true;
    ClassRegistry& classes = ClassRegistry::Instance();
    RegisterPatchEvents(classes);
    RegisterUserEvents(classes);
    // These three pass no builder here, so their script members are not described at this place.
    classes.Register<PatchDownloadFlag>("PatchDownloadFlag");
    classes.Register<DownloadInfo>("DownloadInfo");
    classes.Register<PlayWhileDownload>("PlayWhileDownload");
    classes.Register<StreamingAssetsHelper>("StreamingAssetsHelper", [](auto& c) {
        c.Doc("which files ship inside the application (the built-in file list)");
        // A script asks by package, file name and checksum text; the three argument names follow
        // that order.
        c.StaticMethod("FileExists", &StreamingAssetsHelper::FileExists)
            .Args({"packageName", "fileName", "fileCRC"});
    });
    classes.Register<GameQueryServices>("GameQueryServices", [](auto& c) {
        c.Doc("the built-in query service of the online play modes");
        // Registered by the address of the static member, so scripts and C++ work on the same
        // setting and not on a copy.
        c.StaticField("CompareFileCRC", &GameQueryServices::CompareFileCRC)
            .Doc("whether a shipped file must also match the manifest's CRC-32 text");
    });
    // Components go through RegisterComponent and not through the plain class registration,
    // because scene files have to be able to create them on an object.
    RegisterComponent<PatchWindow>();
    RegisterComponent<UpdateView>();
}

void InstallUpdateFlow() {
    AssetsManager::SetAssetLog(std::make_shared<AssetLog>());
    // The factory captures nothing, so it stays valid after this function returns. Each call
    // builds a new PatchOperation, and the stated return type hands it over as the
    // GameAsyncOperation base that the asset manager works with.
    AssetsManager::SetOperationFactory([](const std::string& packageName,
                                          const std::string& buildPipelineName,
                                          int playMode) -> std::shared_ptr<GameAsyncOperation> {
        return std::make_shared<PatchOperation>(packageName, buildPipelineName, playMode);
    });
}

}  // namespace tessary
