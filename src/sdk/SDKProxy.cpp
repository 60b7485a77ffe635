#include "sdk/SDKProxy.h"

#include "platform/log/Log.h"
#include "platform/sdk/PlatformSdk.h"

namespace tessary {
namespace {

SdkCallResult CallSdkUtil(const char* method) {
    SdkCallResult result = PlatformSdk::CallStatic(SDKProxy::sdkUtilClassName, method);
    if (!result.ok) throw SdkCallError(SDKProxy::sdkUtilClassName + "." + method + ": " + result.error);
    return result;
}

}  // namespace

void SDKProxy::InitSDK() {
    if (!useSDK) return;
    Log::Info("InitSDK!!!");
    CallSdkUtil("InitSDK");
}

std::string SDKProxy::GetGameConfig() {
    if (!useSDK) return {};
    return CallSdkUtil("GetGameConfig").Text();
}

std::int64_t SDKProxy::GetAvailableStorage() {
    if (!useSDK) return 10000;
    SdkCallResult result = PlatformSdk::CallStatic(androidUtilClassName, "GetAvailableStorage");
    if (!result.ok) throw SdkCallError(androidUtilClassName + ".GetAvailableStorage: " + result.error);
    return result.Integer(0);
}

void SDKProxy::ResetStatics() {
    sdkUtilClassName = "com/qmbr/SDKUtil";
    androidUtilClassName = "com/qmbr/AndroidUtil";
    useSDK = true;
    IsInit = false;
}

void SDKProxy::Reflect(ClassBuilder<SDKProxy>& c) {
    c.Doc("Static facade over the platform SDK (account, channel and device calls).");
    c.StaticField("sdkUtilClassName", &SDKProxy::sdkUtilClassName);
    c.StaticField("androidUtilClassName", &SDKProxy::androidUtilClassName);
    c.StaticField("useSDK", &SDKProxy::useSDK).Doc("whether the platform layer is called");
    c.StaticField("IsInit", &SDKProxy::IsInit)
        .Doc("set when the platform reports a successful initialisation");
    c.StaticMethod("InitSDK", &SDKProxy::InitSDK);
    c.StaticMethod("GetGameConfig", &SDKProxy::GetGameConfig).Doc("the game configuration JSON text");
    c.StaticMethod("GetAvailableStorage", &SDKProxy::GetAvailableStorage)
        .Doc("free storage as the platform reports it; 10000 without the SDK");
    c.StaticMethod("SetUseSDK", &SDKProxy::SetUseSDK).Args({"use"});
    c.StaticMethod("IsUseSDK", &SDKProxy::IsUseSDK);
}

}  // namespace tessary
