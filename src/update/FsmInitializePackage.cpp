/*
 * Brings the content package up for the chosen play mode and picks the state that follows. Run
 * gets or creates the package, works out the host address for online modes, waits for the
 * initialisation, and then compares versions. The steps share the blackboard and their order
 * matters: GetHostServerURL may replace "NewestResVersion", which CheckNeedUpdate reads later, and
 * ApplyLocalAppVersion must replace a "None" local version before it is parsed as a number.
 */
#include "update/FsmInitializePackage.h"

#include <nlohmann/json.hpp>

#include "assets/InitializePackageOperation.h"
#include "assets/SoundManager.h"
#include "boot/ApplicationConst.h"
#include "platform/app/AtomicFile.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/tasks/Waits.h"
#include "script/JsonHelper.h"
#include "sdk/EventTrackProxy.h"
#include "update/FsmGetRemoteConfig.h"
#include "update/PatchDownloadFlag.h"
#include "update/PatchEventDefine.h"
#include "update/PatchStates.h"
#include "update/PatchVersions.h"
#include "update/UserEventDefine.h"

namespace tessary {
namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

void FsmInitializePackage::OnEnter() {
    PatchEventDefine::PatchStatesChange::SendEventMessage(kTips);
    StartTask(Run());
}

void FsmInitializePackage::Fail() {
    // Offered first, since the window hears the failure event while it is being sent.
    OfferRetry<UserEventDefine::UserTryInitialize>();
    PatchEventDefine::InitializeFailed::SendEventMessage();
}

Task FsmInitializePackage::Run() {
    // A play mode that yields no integer counts as 0, which takes the offline path below.
    const int playMode = static_cast<int>(_machine->GetBlackboardValue("PlayMode").AsInt().value_or(0));
    const std::string packageName = Text("PackageName");

    // A package that already exists is reused, so a retry does not create a second one under the
    // same name.
    auto package = AssetPackageService::TryGetPackage(packageName);
    if (!package) package = AssetPackageService::CreatePackage(packageName);

    std::shared_ptr<InitializationOperation> initialization;
    std::string error;
    if (package) {
        std::shared_ptr<RemoteServices> remote;
        // Only modes 2 and 3 get remote services; for the others the pointer stays null.
        if (playMode == 2 || playMode == 3) {
            // Main and fallback address each run the host procedure (its log lines appear twice);
            // the second run sees what the first settled, so both give the same address.
            const std::string defaultHost = GetHostServerURL();
            const std::string fallbackHost = GetHostServerURL();
            remote = std::make_shared<RemoteServices>(defaultHost, fallbackHost);
        }
        InitializeParameters parameters;
        if (InitializeParametersFor(playMode, packageName, remote, parameters, error)) {
            initialization = package->InitializeAsync(parameters);
            if (!initialization) error = "the package refused to initialise";
        }
    } else {
        error = "the package service could not create package " + packageName;
    }
    if (initialization) {
        co_await WaitFor(initialization);
        if (initialization->Status() != EOperationStatus::Succeed) error = initialization->Error();
    }

    // Placed before the result check, so the music also starts when the initialisation failed and
    // the player is left at the retry prompt.
    PlayPatchMusic();

    if (!initialization || initialization->Status() != EOperationStatus::Succeed) {
        Log::Warning(error);
        Fail();
        co_return;
    }

    const std::string version = package->GetPackageVersion();
    Log::Info("Init resource package version : " + version);
    SetValue("LocalPackageVersion", version);

    // Other modes skip the version comparison and go straight to the package version state.
    if (playMode != 2 && playMode != 3) {
        _machine->ChangeState<FsmUpdatePackageVersion>();
        co_return;
    }
    bool needUpdate = false;
    try {
        // Version texts that are not numbers throw here. That ends in a retry instead of a guess
        // about whether the content is current.
        needUpdate = CheckNeedUpdate();
    } catch (const VersionFormatError& e) {
        Log::Error(std::string("update check: ") + e.what());
        Fail();
        co_return;
    }
    if (!needUpdate && LacksDownloadedFiles(*package)) {
        // Same version, but files of it are gone from the cache (removed as damaged, or deleted):
        // the update runs to fetch them again instead of entering a game that cannot load them.
        Log::Info("CheckNeedUpdate: files of version " + version +
                  " are missing from the cache; fetching them");
        _machine->ChangeState<FsmUpdatePackageVersion>();
        co_return;
    }
    if (needUpdate) {
        const nlohmann::json properties = {{"current_version", Text("LocalPackageVersion")},
                                           {"sever_version", Text("NewestResVersion")}};
        // Tracked only when the versions call for an update; the repair of missing files above
        // sends no such event. In review mode the newest version reported is the audit one.
        EventTrackProxy::Instance()->Track("update_start", JsonHelper::ToJson(properties));
        _machine->ChangeState<FsmUpdatePackageVersion>();
    } else {
        _machine->ChangeState<FsmUpdaterDone>();
    }
}

void FsmInitializePackage::PlayPatchMusic() {
    World* world = World::Current();
    SceneObject* object = world ? world->Find("SoundManager") : nullptr;
    if (!object) {
        Log::Warning("update flow: no scene object named SoundManager; the patch music is not played");
        return;
    }
    object->AddComponent<SoundManager>()->PlayPatchBgm(kPatchMusic);
}

void FsmInitializePackage::WriteLocalSettingCopy() {
    const std::string text = Text("BaseSetting");
    Log::InfoF("Write base_tetting.txt:{0}", text);
    std::string error;
    if (!WriteFileAtomically(FsmGetRemoteConfig::LocalSettingPath(), text, error)) Log::Error(error);
}

// There are three outcomes. A known version is left alone and gives false; a configured "appVer"
// is stored and gives false; with neither, the remote setting file becomes the local copy, its
// version is taken over, and the result is true. Once "None" has been replaced, later calls stop
// at the first test, so repeated host and update checks work with the same version.
bool FsmInitializePackage::ApplyLocalAppVersion() {
    if (Text("LocalAppVersion") != "None") return false;
    const std::string appVer = ApplicationConst::GetConfig("appVer");
    Log::Info("appVer:" + appVer);
    if (appVer.empty()) {
        WriteLocalSettingCopy();
        SetValue("LocalAppVersion", Text("NewestAppVersion"));
        return true;
    }
    SetValue("LocalAppVersion", appVer);
    return false;
}

bool FsmInitializePackage::CheckAppVersion() {
    Log::InfoF("CheckAppVersion:{0},{1}", Text("LocalAppVersion"), Text("NewestAppVersion"));
    // True means the local version was just set to the newest one, so there is nothing left to
    // compare.
    if (ApplyLocalAppVersion()) return true;
    const std::int64_t local = AppVersionNumber(Text("LocalAppVersion"));
    const std::int64_t remote = AppVersionNumber(Text("NewestAppVersion"));
    Log::InfoF("localApkVerNum = {0}, remoteApkVerNum = {1}", local, remote);
    // Equal versions count as updatable; false means that the installed application is newer than
    // the published one.
    return remote >= local;
}

std::string FsmInitializePackage::GetHostServerURL() {
    // These are the normal repository values, replaced as a pair only in review mode, so an
    // exception below leaves both in place.
    std::string base = Text("AssetsRepository");
    std::string version = Text("NewestResVersion");
    try {
        const bool canUpdate = CheckAppVersion();
        const std::string localVersion = Text("LocalAppVersion");
        Log::InfoF("canUpdate : {0},  verArray:{1}", BoolText(canUpdate), localVersion);
        // Only the last component decides: "1.2.0" gives "0" and may be a review build, "1.2.10"
        // gives "10" and may not. A text without a dot is taken whole. It is read after
        // CheckAppVersion, which may have just replaced "None".
        const size_t lastDot = localVersion.rfind('.');
        const std::string lastPart =
            lastDot == std::string::npos ? localVersion : localVersion.substr(lastDot + 1);
        if (lastPart == "0" && !canUpdate) {
            const std::string auditBase = Text("AssetsAuditRepository");
            const std::string auditVersion = Text("NewestAuditResVersion");
            Log::Info("AuditURL: " + auditBase + "   res: " + auditVersion);
            if (!auditBase.empty()) {
                // CheckNeedUpdate must compare against the version this host serves, so the audit
                // version takes the place of the public one. A second run then reads the same
                // audit values and builds the same address.
                SetValue("NewestResVersion", auditVersion);
                Log::Info("Use Audit URL : " + auditBase + "  resVersion : " + auditVersion + " ");
                base = auditBase;
                version = auditVersion;
            }
        }
    } catch (const std::exception& e) {
        // Review mode is an optimisation for store reviewers; any doubt keeps the normal repository.
        Log::Warning(std::string("review check: ") + e.what());
    }
    const std::string host = base + "/" + version;
    Log::Info("hostUrl:" + host);
    return host;
}

bool FsmInitializePackage::LacksDownloadedFiles(AssetPackage& package) {
    // The tags come from the flag file, and reading them writes the default file if it is missing.
    // If no downloader is returned, nothing counts as lacking.
    auto downloader = package.CreateResourceDownloader(PatchDownloadFlag::GetFlagContents(), 1, 0, 0);
    return downloader && downloader->TotalDownloadCount() > 0;
}

bool FsmInitializePackage::CheckNeedUpdate() {
    // Needed before the parsing below when the version is still "None". The result can be ignored:
    // if the remote version was taken over, both application versions are equal and the resource
    // versions decide.
    ApplyLocalAppVersion();
    const std::int64_t localApp = AppVersionNumber(Text("LocalAppVersion"));
    const std::int64_t remoteApp = AppVersionNumber(Text("NewestAppVersion"));
    const std::string localPackage = Text("LocalPackageVersion");
    // Checked after the application versions are parsed but before the resource one, because
    // "Simulate" is not a version number.
    if (localPackage == "Simulate") return false;
    const std::int64_t localRes = ResVersionNumber(localPackage);
    const std::int64_t remoteRes = ResVersionNumber(Text("NewestResVersion"));
    Log::Info("CheckNeedUpdate: " + Format("App(local={0}, remote={1}), ", localApp, remoteApp) +
              Format("Res(local={0}, remote={1})", localRes, remoteRes));
    // A newer published application forces an update whatever the resource versions say. The copy
    // written here carries the newest version, so the next start finds the two equal; if the write
    // fails it is only logged, and the next start can come here again.
    if (localApp < remoteApp) {
        WriteLocalSettingCopy();
        SetValue("LocalAppVersion", Text("NewestAppVersion"));
        return true;
    }
    // Strictly less: with local 7 and remote 7, or local 8 and remote 7, nothing is fetched.
    return localRes < remoteRes;
}

}  // namespace tessary
