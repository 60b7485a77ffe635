#include "update/FsmGetRemoteConfig.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "boot/ApplicationConst.h"
#include "boot/BaseSetting.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/tasks/Waits.h"
#include "platform/web/WebClient.h"
#include "update/FsmInitializePackage.h"
#include "update/PatchEventDefine.h"
#include "update/UserEventDefine.h"

namespace tessary {
namespace {

// One GET whose answer is polled by a task; the request is cancelled when the task goes away first.
class TextRequest {
public:
    TextRequest(const std::string& url, const HttpRequestOptions& options)
        : result_(std::make_shared<Result>()) {
        id_ = WebClient::Default().Get(url, options, [result = result_](const HttpResponse& response) {
            result->response = response;
            result->done = true;
        });
    }
    ~TextRequest() {
        if (!result_->done) WebClient::Default().Cancel(id_);
    }
    TextRequest(const TextRequest&) = delete;
    TextRequest& operator=(const TextRequest&) = delete;

    bool IsDone() const { return result_->done; }
    const HttpResponse& Response() const { return result_->response; }

private:
    struct Result {
        bool done = false;
        HttpResponse response;
    };
    std::shared_ptr<Result> result_;
    std::uint64_t id_ = 0;
};

std::string ErrorText(const HttpResponse& response) {
    if (!response.error.empty()) return response.error;
    return Format("HTTP/1.1 {0}", response.status);
}

// "scheme://host[:port]" in lower case, or "" when the address has no scheme and host.
std::string Origin(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos || scheme == 0) return {};
    const size_t hostEnd = address.find_first_of("/?#", scheme + 3);
    std::string origin = address.substr(0, hostEnd);
    if (origin.size() == scheme + 3) return {};
    for (char& ch : origin) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return origin;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return !in.bad();
}

}  // namespace

std::string FsmGetRemoteConfig::LocalSettingPath() {
    return Application::Current().persistentDataPath() + "/" + ApplicationConst::BaseSettingFile;
}

bool FsmGetRemoteConfig::IsAllowedRepository(const std::string& address) {
    const std::string origin = Origin(address);
    if (origin.starts_with("https://")) return true;
    const std::string development = Origin(ApplicationConst::DevelopmentRepository());
    return !origin.empty() && origin == development;
}

void FsmGetRemoteConfig::OnEnter() {
    PatchEventDefine::PatchStatesChange::SendEventMessage(kTips);
    StartTask(Run());
}

void FsmGetRemoteConfig::Fail() {
    OfferRetry<UserEventDefine::UserTryGetRemoteConfig>();
    PatchEventDefine::GetRemoteConfigFailed::SendEventMessage();
}

Task FsmGetRemoteConfig::Run() {
    co_await RealSeconds{0.5};

    const std::string url = ApplicationConst::WebUrl() + ApplicationConst::BaseSettingFile;
    Log::Info(url);
    HttpRequestOptions options;
    options.timeoutSeconds = kTimeoutSeconds;
    options.maxBodyBytes = kMaxBodyBytes;
    TextRequest request(url, options);
    co_await WaitFor(request);

    const HttpResponse& response = request.Response();
    if (!response.Ok()) {
        Log::Error(ErrorText(response));
        Fail();
        co_return;
    }

    const nlohmann::json document = nlohmann::json::parse(response.body, nullptr, false);
    if (document.is_discarded()) {
        Log::ErrorF("{0}: the answer is not JSON", url);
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
        if (address == &remote->AuditPath() && address->empty()) continue;  // no review repository
        if (!IsAllowedRepository(*address)) {
            Log::ErrorF("{0}: the repository address \"{1}\" is not https; it is not used", url, *address);
            Fail();
            co_return;
        }
    }

    SetValue("NewestAppVersion", remote->ApkVersion());
    SetValue("NewestResVersion", remote->ResVersion());
    SetValue("AssetsRepository", remote->CdnPath());
    SetValue("AssetsAuditRepository", remote->AuditPath());
    SetValue("NewestAuditResVersion", remote->AuditRes());

    const std::string localPath = LocalSettingPath();
    Log::InfoF("local base setting file path is {0}", localPath);
    std::error_code ec;
    if (std::filesystem::exists(localPath, ec)) {
        std::string text;
        if (!ReadFile(localPath, text)) {
            Log::ErrorF("{0}: cannot be read", localPath);
            Fail();
            co_return;
        }
        const nlohmann::json localDocument = nlohmann::json::parse(text, nullptr, false);
        try {
            if (localDocument.is_discarded()) throw BaseSettingError("not JSON");
            SetValue("LocalAppVersion", BaseSetting(localDocument).ApkVersion());
        } catch (const BaseSettingError& e) {
            Log::ErrorF("{0}: {1}", localPath, e.what());
            Fail();
            co_return;
        }
    } else {
        SetValue("LocalAppVersion", "None");
    }
    Log::InfoF("local appVersion is {0}", Text("LocalAppVersion"));

    SetValue("BaseSetting", remote->GetJsonString());
    _machine->ChangeState<FsmInitializePackage>();
}

}  // namespace tessary
