/*
 * Routes the platform SDK's answers into the game. A message listed by name in kAnswers reaches
 * its method: the two initialisation answers update SDKProxy and then start event tracking or a
 * new attempt, while the others go through ToScripts into Lua. The same table feeds message
 * registration and reflection, so both offer the same set of names.
 */
#include "sdk/SDKListener.h"

#include "platform/log/Log.h"
#include "script/ScriptHost.h"
#include "sdk/EventTrackProxy.h"
#include "sdk/SDKProxy.h"

namespace tessary {

// answer is the name for the log and handler the Lua function to run; they differ only for
// NotchFitCallback, which runs OnNotchCallback. Without a script environment the answer is logged
// and dropped, not queued.
void SDKListener::ToScripts(const char* answer, const char* handler, const std::string& json) {
    Log::Info(answer);
    LuaEnv* env = ScriptHost::Get();
    if (!env) {
        Log::ErrorF("{0}: no script environment", answer);
        return;
    }
    // The JSON travels as a global instead of being pasted into the chunk, so quotes and
    // backslashes in it need no Lua escaping. It must be set before DoString, and each answer
    // overwrites the previous value.
    env->SetGlobal("tempJsonData", json);
    env->DoString(std::string("AndroidListener.") + handler + "(tempJsonData)", "chunk");
}

void SDKListener::OnInitSDKSucced(const std::string& /*json*/) {
    Log::Info("OnInitSDKSucced");
    // Set before Init so that code reached from there already sees the SDK as initialised.
    SDKProxy::IsInit = true;
    EventTrackProxy::Instance()->Init();
}

void SDKListener::OnInitSDKFailed(const std::string& /*json*/) {
    Log::Info("OnInitSDKFailed");
    // Cleared first because InitSDK can raise SdkCallError. With useSDK false, InitSDK returns
    // without a new attempt.
    SDKProxy::IsInit = false;
    SDKProxy::InitSDK();
}

void SDKListener::OnLoginSucced(const std::string& json) {
    ToScripts("OnLoginSucced", "OnLoginSucced", json);
}
void SDKListener::OnLoginFailed(const std::string& json) {
    ToScripts("OnLoginFailed", "OnLoginFailed", json);
}
void SDKListener::OnLogoutSucced(const std::string& json) {
    ToScripts("OnLogoutSucced", "OnLogoutSucced", json);
}
void SDKListener::OnExitGameSucced(const std::string& json) {
    ToScripts("OnExitGameSucced", "OnExitGameSucced", json);
}
void SDKListener::OnSwitchAccountSucced(const std::string& json) {
    ToScripts("OnSwitchAccountSucced", "OnSwitchAccountSucced", json);
}
void SDKListener::OnSwitchAccountFailed(const std::string& json) {
    ToScripts("OnSwitchAccountFailed", "OnSwitchAccountFailed", json);
}
void SDKListener::OnGetRealNameInfo(const std::string& json) {
    ToScripts("OnGetRealNameInfo", "OnGetRealNameInfo", json);
}
void SDKListener::OnShowPrivacySucced(const std::string& json) {
    ToScripts("OnShowPrivacySucced", "OnShowPrivacySucced", json);
}
void SDKListener::OnShowPrivacyFailed(const std::string& json) {
    ToScripts("OnShowPrivacyFailed", "OnShowPrivacyFailed", json);
}
void SDKListener::NotchFitCallback(const std::string& json) {
    ToScripts("NotchFitCallback", "OnNotchCallback", json);
}

namespace {

using Answer = void (SDKListener::*)(const std::string&);

struct AnswerEntry {
    const char* name;
    Answer method;
};

// Each name must match the platform's message text exactly. A new answer needs a row here as well
// as its method.
constexpr AnswerEntry kAnswers[] = {
    {"OnInitSDKSucced", &SDKListener::OnInitSDKSucced},
    {"OnInitSDKFailed", &SDKListener::OnInitSDKFailed},
    {"OnLoginSucced", &SDKListener::OnLoginSucced},
    {"OnLoginFailed", &SDKListener::OnLoginFailed},
    {"OnLogoutSucced", &SDKListener::OnLogoutSucced},
    {"OnExitGameSucced", &SDKListener::OnExitGameSucced},
    {"OnSwitchAccountSucced", &SDKListener::OnSwitchAccountSucced},
    {"OnSwitchAccountFailed", &SDKListener::OnSwitchAccountFailed},
    {"OnGetRealNameInfo", &SDKListener::OnGetRealNameInfo},
    {"OnShowPrivacySucced", &SDKListener::OnShowPrivacySucced},
    {"OnShowPrivacyFailed", &SDKListener::OnShowPrivacyFailed},
    {"NotchFitCallback", &SDKListener::NotchFitCallback},
};

// A platform message carries its JSON as text; any other argument is passed as an empty text.
std::string PayloadOf(const MessageArg& arg) {
    if (const auto* text = std::get_if<std::string>(&arg)) return *text;
    return {};
}

}  // namespace

void SDKListener::RegisterMessages(ComponentType& type) {
    for (const AnswerEntry& answer : kAnswers) {
        // Names already present are skipped, so a second call adds no duplicates.
        if (type.FindMessage(answer.name)) continue;
        const Answer method = answer.method;
        // The lambda keeps its own copy of the member pointer. The static_cast is unchecked, so
        // type must be SDKListener's component type.
        type.AddMessage(answer.name, [method](Component& receiver, const MessageArg& arg) {
            (static_cast<SDKListener&>(receiver).*method)(PayloadOf(arg));
        });
    }
}

void SDKListener::Reflect(ClassBuilder<SDKListener>& c) {
    c.Doc("Receives the platform SDK's answers and hands them to AndroidListener.");
    for (const AnswerEntry& answer : kAnswers) c.Method(answer.name, answer.method).Args({"json"});
}

}  // namespace tessary
