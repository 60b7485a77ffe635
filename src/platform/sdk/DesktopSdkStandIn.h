#pragma once
// The desktop stand-in for the platform SDK layer: answers the calls of the game's SDK classes the
// way the phone's layer would, from the settings file, so the game runs on a desktop with the SDK
// switched on.
//
// Settings read (at construction):
//   /sdk/gameConfig      object: GetGameConfig answers its JSON text (empty text when absent)
//   /sdk/listenerObject  name of the scene object that receives the answers (default "SDKListener")
//   /sdk/androidVersion  the system API level GetAndroidVersion answers (default 0)
//
// A scripted answer list (SdkAnswerScript, `tessary-client --sdk-script FILE`) answers first: a call
// it names plays its next answer (result, failure, messages); every other call answers as below.
//
// Answers of "com/qmbr/SDKUtil": InitSDK answers OnInitSDKSucced (or OnInitSDKFailed while failures
// are scheduled with FailNextInits), Login OnLoginSucced, Logout OnLogoutSucced, ExitGame
// OnExitGameSucced, ShowPrivacy OnShowPrivacySucced, NotchFit NotchFitCallback - each a message
// with a small JSON text, delivered by PlatformSdk::DispatchMessages. Queries answer fixed desktop
// values (GetChannelId "0", GetDeviceID "desktop", CheckInstallApp false, ...). "com/qmbr/AndroidUtil"
// answers GetChannelName "desktop", GetAndroidVersion /sdk/androidVersion, GetAvailableStorage 10000. Anything else
// fails as the Java layer would: "java.lang.NoSuchMethodError: <class>.<method>".
#include <mutex>
#include <string>
#include <vector>

#include "platform/sdk/PlatformSdk.h"
#include "platform/sdk/SdkAnswerScript.h"

namespace tessary {

class Settings;

class DesktopSdkStandIn : public PlatformSdkBackend {
public:
    static constexpr const char* kSdkUtilClass = "com/qmbr/SDKUtil";
    static constexpr const char* kAndroidUtilClass = "com/qmbr/AndroidUtil";
    static constexpr const char* kDefaultListenerObject = "SDKListener";

    explicit DesktopSdkStandIn(const Settings& settings);

    SdkCallResult CallStatic(std::string_view className, std::string_view method,
                             const std::vector<SdkValue>& args) override;

    // The next `count` InitSDK calls answer OnInitSDKFailed.
    void FailNextInits(int count);
    const std::string& listenerObject() const { return listener_; }
    const std::string& gameConfig() const { return gameConfig_; }
    // Scripted answers, played before the built-in ones.
    void SetScript(SdkAnswerScript script);
    // "Class.Method" of every call received, in order.
    std::vector<std::string> Calls() const;
    // The arguments of every call received, in the order of Calls().
    std::vector<std::vector<SdkValue>> CallArgs() const;

private:
    void Answer(std::string method, std::string payload) const;

    std::string gameConfig_;
    std::string listener_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::vector<SdkValue>> callArgs_;
    SdkAnswerScript script_;
    std::int32_t androidVersion_ = 0;
    int failInits_ = 0;
};

}  // namespace tessary
