/*
 * Downloads the published setting document, validates it, and puts its versions and repository
 * addresses on the state machine's blackboard. OnEnter starts a coroutine that does all the work
 * in order: request, parse, address check, blackboard, local copy, next state. Any step that
 * cannot continue calls Fail and ends the coroutine, so the next state is entered only with a
 * complete set of values. The later states depend on those keys, including the text "None" for an
 * unknown local application version.
 */
#include "update/FsmGetRemoteConfig.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "boot/ApplicationConst.h"
#include "boot/BaseSetting.h"
#include "platform/app/Application.h"
#include "platform/app/AtomicFile.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"
#include "platform/tasks/Waits.h"
#include "platform/web/WebRequest.h"
#include "update/FsmInitializePackage.h"
#include "update/PatchEventDefine.h"
#include "update/UserEventDefine.h"

namespace tessary {
namespace {

std::string ErrorText(const HttpResponse& response) {
    // A transport error has its own text; a bare HTTP failure has none, so a status line is made
    // from the code, such as "HTTP/1.1 404".
    if (!response.error.empty()) return response.error;
    return Format("HTTP/1.1 {0}", response.status);
}

// "scheme://host[:port]" in lower case, or "" when the address has no scheme and host.
std::string Origin(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos || scheme == 0) return {};
    const size_t hostEnd = address.find_first_of("/?#", scheme + 3);
    std::string origin = address.substr(0, hostEnd);
    // Nothing followed the "://", so there is no host to compare.
    if (origin.size() == scheme + 3) return {};
    for (char& ch : origin) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return origin;
}

}  // namespace

std::string FsmGetRemoteConfig::LocalSettingPath() {
    return Application::Current().persistentDataPath() + "/" + ApplicationConst::BaseSettingFile;
}

bool FsmGetRemoteConfig::IsAllowedRepository(const std::string& address) {
    const std::string origin = Origin(address);
    if (origin.starts_with("https://")) return true;
    const std::string development = Origin(ApplicationConst::DevelopmentRepository());
    // Without the empty test, an address with no origin would match a development repository that
    // has none either. Origins are compared as text, so a port written out on one side only makes
    // them differ.
    return !origin.empty() && origin == development;
}

void FsmGetRemoteConfig::OnEnter() {
    PatchEventDefine::PatchStatesChange::SendEventMessage(kTips);
    StartTask(Run());
}

void FsmGetRemoteConfig::Fail() {
    // The retry is offered before the failure is announced, because listeners hear the event
    // during the send and could answer it at once.
    OfferRetry<UserEventDefine::UserTryGetRemoteConfig>();
    PatchEventDefine::GetRemoteConfigFailed::SendEventMessage();
}

Task FsmGetRemoteConfig::Run() {
    co_await RealSeconds{0.5};

    const std::string url = ApplicationConst::WebUrl() + ApplicationConst::BaseSettingFile;
    Log::Info(url);
    HttpRequestOptions options;
    options.timeoutSeconds = kTimeoutSeconds;
    // The cap is 1 << 20, that is 1,048,576 bytes; the local copy is read under the same cap
    // further down.
    options.maxBodyBytes = kMaxBodyBytes;
    WebRequest request(url, options);
    co_await WaitFor(request);

    const HttpResponse& response = request.Response();
    if (!response.Ok()) {
        Log::ErrorF("{0}: {1}", url, ErrorText(response));
        Fail();
        co_return;
    }

    // Bounded before anything copies or prints it: nesting, numbers, member kinds (BaseSetting).
    nlohmann::json document;
    std::string parseError;
    if (!ReadJson(response.body, url, document, parseError)) {
        Log::Error(parseError);
        Fail();
        co_return;
    }
    std::unique_ptr<BaseSetting> remote;
    try {
        remote = std::make_unique<BaseSetting>(document);
    } catch (const BaseSettingError& e) {
        Log::ErrorF("{0}: {1}", url, e.what());
        Fail();
        co_return;
    }
    Log::InfoF("base_setting file in remote server, version is {0}/{1}.", remote->ApkVersion(),
               remote->ResVersion());

    for (const std::string* address : {&remote->CdnPath(), &remote->AuditPath()}) {
        // The pointer comparison tells which of the two addresses is being checked. An empty audit
        // address is allowed, while an empty main address goes on to the check and fails there,
        // having no origin.
        if (address == &remote->AuditPath() && address->empty()) continue;  // no review repository
        if (!IsAllowedRepository(*address)) {
            Log::ErrorF("{0}: the repository address \"{1}\" is not https; it is not used", url, *address);
            Fail();
            co_return;
        }
    }

    // Stored only after both addresses have passed, so a rejected document leaves none of its
    // values on the blackboard.
    SetValue("NewestAppVersion", remote->ApkVersion());
    SetValue("NewestResVersion", remote->ResVersion());
    SetValue("AssetsRepository", remote->CdnPath());
    SetValue("AssetsAuditRepository", remote->AuditPath());
    SetValue("NewestAuditResVersion", remote->AuditRes());

    const std::string localPath = LocalSettingPath();
    Log::InfoF("local base setting file path is {0}", localPath);
    std::error_code ec;
    // The error_code overload does not throw; if the check itself fails it gives false, and the
    // copy is treated as absent.
    if (std::filesystem::exists(localPath, ec)) {
        std::string text;
        std::string error;
        // A file that is present but cannot be read stops the update, unlike one whose content is
        // bad, which is replaced below.
        if (!ReadFileCapped(localPath, kMaxBodyBytes, text, error)) {
            Log::Error(error);
            Fail();
            co_return;
        }
        nlohmann::json localDocument;
        try {
            // A parse failure is turned into a BaseSettingError, so that broken JSON and a
            // well-formed document that is no valid setting reach the same handler.
            if (!ReadJson(text, localPath, localDocument, error)) throw BaseSettingError(error);
            SetValue("LocalAppVersion", BaseSetting(localDocument).ApkVersion());
        } catch (const BaseSettingError& e) {
            // A damaged copy would block every update: the validated remote file takes its place.
            Log::WarningF("{0}: the local copy cannot be read ({1}); the remote one replaces it", localPath,
                          e.what());
            // A failed write is only logged. The version becomes "None" either way, which makes
            // the next state work out the local version itself.
            if (!WriteFileAtomically(localPath, remote->GetJsonString(), error)) Log::Error(error);
            SetValue("LocalAppVersion", "None");
        }
    } else {
        SetValue("LocalAppVersion", "None");
    }
    Log::InfoF("local appVersion is {0}", Text("LocalAppVersion"));

    // Keeps the whole document as text, because the next state may have to write it out as the
    // local copy.
    SetValue("BaseSetting", remote->GetJsonString());
    _machine->ChangeState<FsmInitializePackage>();
}

}  // namespace tessary
