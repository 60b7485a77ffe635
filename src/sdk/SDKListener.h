#pragma once
// SDKListener: the component that receives the platform SDK's answers. The platform addresses its
// messages to the scene object carrying it (by name, see PlatformSdk::SendMessage); each answer
// takes one JSON text.
//
// Initialisation answers set SDKProxy::IsInit (a failure starts a new InitSDK); the others are
// handed to the scripts: the global `tempJsonData` is set to the JSON text and
// "AndroidListener.<answer>(tempJsonData)" runs in the script environment. The payload is never
// logged, only the answer's name.
#include <string>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class SDKListener : public Behaviour {
    TESSARY_COMPONENT(SDKListener, Behaviour)

public:
    void OnInitSDKSucced(const std::string& json);
    void OnInitSDKFailed(const std::string& json);
    void OnLoginSucced(const std::string& json);
    void OnLoginFailed(const std::string& json);
    void OnLogoutSucced(const std::string& json);
    void OnExitGameSucced(const std::string& json);
    void OnSwitchAccountSucced(const std::string& json);
    void OnSwitchAccountFailed(const std::string& json);
    void OnGetRealNameInfo(const std::string& json);
    void OnShowPrivacySucced(const std::string& json);
    void OnShowPrivacyFailed(const std::string& json);
    void NotchFitCallback(const std::string& json);

    // The component type with its platform messages (called by the subsystem's registration).
    static void RegisterMessages(ComponentType& type);
    static void Reflect(ClassBuilder<SDKListener>& c);

private:
    // Sets tempJsonData and runs "AndroidListener.<handler>(tempJsonData)".
    static void ToScripts(const char* answer, const char* handler, const std::string& json);
};

}  // namespace tessary
