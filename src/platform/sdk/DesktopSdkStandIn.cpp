#include "platform/sdk/DesktopSdkStandIn.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

namespace tessary {

DesktopSdkStandIn::DesktopSdkStandIn(const Settings& settings) {
    if (const nlohmann::json* config = settings.Find("/sdk/gameConfig")) {
        gameConfig_ = config->is_string() ? config->get<std::string>() : config->dump();
    }
    listener_ = settings.GetString("/sdk/listenerObject", kDefaultListenerObject);
    if (listener_.empty()) listener_ = kDefaultListenerObject;
}

void DesktopSdkStandIn::FailNextInits(int count) {
    std::lock_guard lock(mutex_);
    failInits_ = count > 0 ? count : 0;
}

std::vector<std::string> DesktopSdkStandIn::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void DesktopSdkStandIn::Answer(std::string method, std::string payload) const {
    PlatformSdk::SendMessage(listener_, std::move(method), std::move(payload));
}

SdkCallResult DesktopSdkStandIn::CallStatic(std::string_view className, std::string_view method,
                                            const std::vector<SdkValue>& /*args*/) {
    bool failInit = false;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::string(className) + "." + std::string(method));
        if (className == kSdkUtilClass && method == "InitSDK" && failInits_ > 0) {
            --failInits_;
            failInit = true;
        }
    }
    const auto text = [](std::string value) { return SdkCallResult{true, std::move(value), {}}; };
    const SdkCallResult done{true, {}, {}};

    if (className == kSdkUtilClass) {
        if (method == "InitSDK") {
            if (failInit) {
                Answer("OnInitSDKFailed", R"({"code":-1,"msg":"desktop stand-in: scheduled failure"})");
            } else {
                Answer("OnInitSDKSucced", R"({"code":0,"platform":"desktop"})");
            }
            return done;
        }
        if (method == "Login" || method == "LoginResp") {
            Answer("OnLoginSucced", R"({"uid":"desktop-user","token":"desktop"})");
            return done;
        }
        if (method == "Logout") {
            Answer("OnLogoutSucced", "{}");
            return done;
        }
        if (method == "ExitGame") {
            Answer("OnExitGameSucced", "{}");
            return done;
        }
        if (method == "ShowPrivacy") {
            Answer("OnShowPrivacySucced", "{}");
            return done;
        }
        if (method == "NotchFit") {
            Answer("NotchFitCallback", R"({"notch":0})");
            return done;
        }
        if (method == "ShowUserCenter" || method == "SendUserData" || method == "ShowUserAgreement" ||
            method == "OpenOrDownloadApp") {
            return done;
        }
        if (method == "GetGameConfig") return text(gameConfig_);
        if (method == "GetEditionConfig" || method == "GetExtData") return text("");
        if (method == "GetChannelId" || method == "GetParentChannelId") return text("0");
        if (method == "GetDeviceID") return text("desktop");
        if (method == "CheckInstallApp") return {true, false, {}};
    } else if (className == kAndroidUtilClass) {
        if (method == "GetChannelName") return text("desktop");
        if (method == "GetAndroidVersion") return {true, std::int32_t{0}, {}};
        if (method == "GetAvailableStorage") return {true, std::int64_t{10000}, {}};
    }
    return SdkCallResult::Fail("java.lang.NoSuchMethodError: " + std::string(className) + "." +
                               std::string(method));
}

}  // namespace tessary
