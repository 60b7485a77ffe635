/*
 * Plays the SDK layer on a desktop: each static call is logged, then answered from the script if
 * it has an answer, else from a fixed table of class and method names. An answer has two routes,
 * the returned SdkCallResult and messages sent to the listener object. One mutex guards the call
 * log, the script and the failure count; the settings values are fixed in the constructor and read
 * without it.
 */
#include "platform/sdk/DesktopSdkStandIn.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

namespace tessary {

DesktopSdkStandIn::DesktopSdkStandIn(const Settings& settings) {
    if (const nlohmann::json* config = settings.Find("/sdk/gameConfig")) {
        // A string setting is used as it stands; dump() would wrap it in quotes. Other JSON
        // becomes its text, so an object {"a":1} answers {"a":1}.
        gameConfig_ = config->is_string() ? config->get<std::string>() : config->dump();
    }
    listener_ = settings.GetString("/sdk/listenerObject", kDefaultListenerObject);
    // A setting that is present but empty also falls back to the default name.
    if (listener_.empty()) listener_ = kDefaultListenerObject;
    const std::int64_t version = settings.GetInt("/sdk/androidVersion", 0);
    // Checked at 64 bits before narrowing, so a huge number cannot wrap into the range. A rejected
    // value is logged and leaves the level at 0.
    if (version >= 0 && version <= 1000) {
        androidVersion_ = static_cast<std::int32_t>(version);
    } else {
        Log::ErrorF("{0}: /sdk/androidVersion must be an API level from 0 to 1000", settings.sourceName());
    }
}

void DesktopSdkStandIn::SetScript(SdkAnswerScript script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::vector<std::vector<SdkValue>> DesktopSdkStandIn::CallArgs() const {
    std::lock_guard lock(mutex_);
    return callArgs_;
}

void DesktopSdkStandIn::FailNextInits(int count) {
    std::lock_guard lock(mutex_);
    // Replaces the earlier count rather than adding to it: 3 followed by 1 leaves one failure. A
    // negative count clears it.
    failInits_ = count > 0 ? count : 0;
}

std::vector<std::string> DesktopSdkStandIn::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void DesktopSdkStandIn::Answer(std::string method, std::string payload) const {
    PlatformSdk::SendMessage(listener_, std::move(method), std::move(payload));
}

// Calls are recorded before they are answered, so unknown methods show up in Calls() too.
SdkCallResult DesktopSdkStandIn::CallStatic(std::string_view className, std::string_view method,
                                            const std::vector<SdkValue>& args) {
    bool failInit = false;
    std::optional<SdkScriptedAnswer> scripted;
    {
        // The lock covers logging and choosing the answer, which keeps calls_ and callArgs_
        // aligned index by index. It is released before any message is sent.
        std::lock_guard lock(mutex_);
        calls_.push_back(std::string(className) + "." + std::string(method));
        callArgs_.push_back(args);
        scripted = script_.Next(className, method);
        // A scripted InitSDK answer leaves the scheduled failures untouched; they wait for the
        // next unscripted InitSDK.
        if (!scripted && className == kSdkUtilClass && method == "InitSDK" && failInits_ > 0) {
            --failInits_;
            failInit = true;
        }
    }
    if (scripted) {
        // Messages go out before the failure check, so one scripted answer can both notify the
        // listener and fail the call.
        for (SdkScriptedAnswer::Message& message : scripted->messages)
            Answer(std::move(message.method), std::move(message.payload));
        if (!scripted->failure.empty()) {
            // The markers of a null result and a missing method read as the Java layer's errors do.
            std::string error = scripted->failure;
            // Only the bare names are extended with class and method; a scripted failure that
            // carries its own detail is passed on unchanged.
            if (error == "java.lang.NullPointerException" || error == "java.lang.NoSuchMethodError")
                error += ": " + std::string(className) + "." + std::string(method);
            return SdkCallResult::Fail(std::move(error));
        }
        return {true, scripted->result, {}};
    }
    const auto text = [](std::string value) { return SdkCallResult{true, std::move(value), {}}; };
    const SdkCallResult done{true, {}, {}};

    if (className == kSdkUtilClass) {
        if (method == "InitSDK") {
            // A scheduled failure is reported through the message alone; the call itself still
            // returns success.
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
        // Accepted silently: the call succeeds and the listener gets no message.
        if (method == "ShowUserCenter" || method == "SendUserData" || method == "ShowUserAgreement" ||
            method == "OpenOrDownloadApp") {
            return done;
        }
        if (method == "GetGameConfig") return text(gameConfig_);
        if (method == "GetEditionConfig" || method == "GetExtData") return text("");
        if (method == "GetChannelId" || method == "GetParentChannelId") return text("0");
        if (method == "GetDeviceID") return text("desktop");
        // The first member marks the call as successful; the second is the answer, "not
        // installed".
        if (method == "CheckInstallApp") return {true, false, {}};
    } else if (className == kAndroidUtilClass) {
        if (method == "GetChannelName") return text("desktop");
        if (method == "GetAndroidVersion") return {true, androidVersion_, {}};
        // The explicit type makes this a 64-bit answer, unlike the 32-bit API level above.
        if (method == "GetAvailableStorage") return {true, std::int64_t{10000}, {}};
    }
    // Reached for an unknown class and also for an unknown method of a known one.
    return SdkCallResult::Fail("java.lang.NoSuchMethodError: " + std::string(className) + "." +
                               std::string(method));
}

}  // namespace tessary
