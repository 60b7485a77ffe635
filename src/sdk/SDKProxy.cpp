/*
 * Forwards account, channel and device requests to static methods of two Java classes and turns
 * their results into C++ values. Methods that depend on useSDK test it first and then take one of
 * two paths: Call, often through CallSdkUtil, raises SdkCallError on failure, while CallCaught
 * swallows the failure and leaves the caller its default. Another group answers locally and at
 * most writes a log line. The static fields are shared by the whole program, and Reflect exposes
 * them along with the methods.
 */
#include "sdk/SDKProxy.h"

#include <optional>
#include <vector>

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/sdk/PlatformSdk.h"

namespace tessary {
namespace {

// One static call on the named class; a failure raises SdkCallError naming class and method.
SdkCallResult Call(const std::string& className, const char* method, const std::vector<SdkValue>& args = {}) {
    // The error text joins class, method and reason, for example "com/qmbr/SDKUtil.Login: "
    // followed by the platform's error. Callers therefore only receive results whose ok is true.
    SdkCallResult result = PlatformSdk::CallStatic(className, method, args);
    if (!result.ok) throw SdkCallError(className + "." + method + ": " + result.error);
    return result;
}

// The class name is read at each call, so a change to the static field applies from the next call
// on.
SdkCallResult CallSdkUtil(const char* method, const std::vector<SdkValue>& args = {}) {
    return Call(SDKProxy::sdkUtilClassName, method, args);
}

// The calls whose failure is caught: a null result and a missing method are logged, any other failure
// is ignored; none means "use the default".
std::optional<SdkCallResult> CallCaught(const char* method, const std::vector<SdkValue>& args = {}) {
    // PlatformSdk is called directly because Call would throw on failure.
    SdkCallResult result = PlatformSdk::CallStatic(SDKProxy::sdkUtilClassName, method, args);
    if (result.ok) return result;
    // The error is matched by substring, with the null case tested first. "NoSuchMethod" covers
    // both NoSuchMethodError and NoSuchMethodException. The two log texts say that Java returned
    // null, and that the method name or signature is wrong and the argument types and count should
    // be checked.
    if (result.error.find("java.lang.NullPointerException") != std::string::npos) {
        Log::Error("Java 返回了 null 值");
    } else if (result.error.find("NoSuchMethod") != std::string::npos) {
        Log::Error("方法名或签名错误，检查参数类型和数量");
    }
    return std::nullopt;
}

// The calls that only log their own name while the SDK is on.
void LogOnly(const char* line) {
    if (SDKProxy::useSDK) Log::Info(line);
}

}  // namespace

// Returning from here doesn't mean the SDK is ready: IsInit is set by SDKListener when the answer
// comes, and a failure answer calls this method again.
void SDKProxy::InitSDK() {
    if (!useSDK) return;
    Log::Info("InitSDK!!!");
    CallSdkUtil("InitSDK");
}

void SDKProxy::Login() {
    if (!useSDK) return;
    Log::Info("Login!!!");
    CallSdkUtil("Login");
}

// The log line holds only the name; the JSON goes to the platform unparsed.
void SDKProxy::LoginResp(const std::string& json) {
    if (!useSDK) return;
    Log::Info("LoginResp!!!");
    CallSdkUtil("LoginResp", {json});
}

void SDKProxy::Logout() {
    if (!useSDK) return;
    Log::Info("Logout!!!");
    CallSdkUtil("Logout");
}

// The platform sees a plain Logout call and can't tell it from a direct one. The log shows both
// lines, ChangeAccount first.
void SDKProxy::ChangeAccount() {
    if (!useSDK) return;
    Log::Info("ChangeAccount!!!");
    Logout();
}

void SDKProxy::ShowUserCenter() {
    if (!useSDK) return;
    Log::Info("ShowUserCenter!!!");
    CallSdkUtil("ShowUserCenter");
}

void SDKProxy::SendUserData(std::int32_t dataType, const std::string& roleId, const std::string& roleName,
                            std::int32_t roleLevel, const std::string& serverId, const std::string& serverName,
                            std::int32_t vipLevel, const std::string& power, const std::string& sex,
                            const std::string& remainGold, const std::string& partyId,
                            const std::string& partyName, const std::string& partyRoleId,
                            const std::string& partyRoleName, const std::string& creatTime,
                            const std::string& friendList) {
    if (!useSDK) return;
    // The placeholders {0} to {15} match the sixteen arguments by position.
    Log::InfoF("SendUserData:{0},{1},{2},{3},{4},{5},{6},{7},{8},{9},{10},{11},{12},{13},{14},{15}", dataType,
               roleId, roleName, roleLevel, serverId, serverName, vipLevel, power, sex, remainGold, partyId,
               partyName, partyRoleId, partyRoleName, creatTime, friendList);
    // The platform receives the values by position: three integers (dataType, roleLevel, vipLevel)
    // and thirteen strings, power and remainGold among them. A change of order or type must also
    // be made in the Java method, the log line and the names in Reflect.
    CallSdkUtil("SendUserData", {dataType, roleId, roleName, roleLevel, serverId, serverName, vipLevel, power,
                                 sex, remainGold, partyId, partyName, partyRoleId, partyRoleName, creatTime,
                                 friendList});
}

// There is no useSDK test here, so a failing platform call raises SdkCallError even with the SDK
// off.
void SDKProxy::NotchFit() {
    Log::Info("NotchFit!!!");
    CallSdkUtil("NotchFit");
}

void SDKProxy::ExitGame() {
    if (!useSDK) return;
    CallSdkUtil("ExitGame");
}

void SDKProxy::ShowPrivacy() {
    if (!useSDK) return;
    Log::Info("ShowPrivacy!!!");
    CallSdkUtil("ShowPrivacy");
}

void SDKProxy::ShowUserAgreement() {
    if (!useSDK) return;
    Log::Info("ShowUserAgreement!!!");
    CallSdkUtil("ShowUserAgreement");
}

void SDKProxy::OpenOrDownloadApp(const std::string& schemalUrl) {
    if (!useSDK) return;
    Log::Info("OpenOrDownloadApp!!!");
    // The result is dropped, so the caller isn't told whether the call succeeded.
    CallCaught("OpenOrDownloadApp", {schemalUrl});
}

// The default covers only a switched-off SDK. With the SDK on, a failed call raises SdkCallError
// instead of falling back to "0".
std::string SDKProxy::GetChannelId() {
    if (!useSDK) return "0";
    Log::Info("GetChannelId!!!");
    return CallSdkUtil("GetChannelId").Text();
}

std::string SDKProxy::GetParentChannelId() {
    if (!useSDK) return "0";
    Log::Info("GetParentChannelId!!!");
    return CallSdkUtil("GetParentChannelId").Text();
}

// The text is returned as the platform gave it, without parsing. A failed call raises
// SdkCallError, so the empty default isn't used for errors.
std::string SDKProxy::GetGameConfig() {
    if (!useSDK) return {};
    return CallSdkUtil("GetGameConfig").Text();
}

std::string SDKProxy::GetEditionConfig() {
    if (!useSDK) return {};
    return CallSdkUtil("GetEditionConfig").Text();
}

// An empty text can mean that the SDK is off, that the call failed or that the platform's own text
// was empty; callers can't tell these apart.
std::string SDKProxy::GetExtData() {
    if (!useSDK) return {};
    Log::Info("GetExtData!!!");
    const std::optional<SdkCallResult> result = CallCaught("GetExtData");
    return result ? result->Text() : std::string();
}

// Works like GetExtData: a failed call gives an empty text, so callers must allow for having no
// identifier.
std::string SDKProxy::GetDeviceID() {
    if (!useSDK) return {};
    Log::Info("GetDeviceID!!!");
    const std::optional<SdkCallResult> result = CallCaught("GetDeviceID");
    return result ? result->Text() : std::string();
}

bool SDKProxy::CheckInstallApp() {
    if (!useSDK) return false;
    Log::Info("CheckInstallApp!!!");
    const std::optional<SdkCallResult> result = CallCaught("CheckInstallApp");
    // The optional is tested first, so Boolean is read only from a successful call; a caught
    // failure gives false.
    return result && result->Boolean(false);
}

// Asks the class in androidUtilClassName, not the SDK class, and goes through Call, so a failure
// raises SdkCallError.
std::string SDKProxy::GetChannelName() {
    if (!useSDK) return "qm";
    Log::Info("GetChannelName!!!");
    return Call(androidUtilClassName, "GetChannelName").Text();
}

// Runs without a useSDK test, so a failure can raise SdkCallError even with the SDK off. The cast
// brings the platform's integer to 32 bits.
std::int32_t SDKProxy::GetAndroidVersion() {
    return static_cast<std::int32_t>(Call(androidUtilClassName, "GetAndroidVersion").Integer(0));
}

std::int64_t SDKProxy::GetAvailableStorage() {
    // 10000 lies above the 1999 that the update flow asks for, so a run without the SDK passes
    // that check.
    if (!useSDK) return 10000;
    return Call(androidUtilClassName, "GetAvailableStorage").Integer(0);
}

std::string SDKProxy::GetNetworkType() {
    switch (Application::Current().internetReachability()) {
        case NetworkReachability::NotReachable:
            return "no network";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "3G/4G";
        // Anything other than the two values above counts as wifi, and so would a reachability
        // kind added later.
        default:
            return "wifi";
    }
}

// The result is empty whatever useSDK says; the flag only decides whether the line is logged.
std::string SDKProxy::GetOpenId() {
    LogOnly("GetOpenId!!!");
    return {};
}

std::string SDKProxy::TranslateText(const std::string& /*txt*/, const std::string& /*targetLanguage*/) {
    return "translate unknow";
}

// The methods from here to ShowShareInvite are callable through Reflect but make no platform call.
// Their arguments are ignored, and with useSDK false they don't log either.
void SDKProxy::ShowBindAccount() { LogOnly("ShowBindAccount!!!"); }
void SDKProxy::ShowRewardedVideo(std::int32_t /*type*/) { LogOnly("ShowRewardedVideo!!!"); }
void SDKProxy::ShowInterstitialAd() { LogOnly("ShowInterstitialAd!!!"); }
void SDKProxy::CPEvent(const std::string& /*key*/, const std::string& /*json*/) { LogOnly("CPEvent!!!"); }
void SDKProxy::RoleUpgrade(std::int32_t /*newLevel*/, const std::string& /*newLevelStr*/) {
    LogOnly("RoleUpgrade!!!");
}
void SDKProxy::ShowFaceBookShareUri(const std::string& /*topic*/) { LogOnly("ShowFaceBookShareUri!!!"); }
void SDKProxy::ChangeLanguage(const std::string& /*lang*/) { LogOnly("ChangeLanguage!!!"); }
void SDKProxy::OpenFacebookPage() { LogOnly("OpenFacebookPage!!!"); }
void SDKProxy::ShowShareInvite(const std::string& /*roleId*/) { LogOnly("ShowFaceBookShareUri!!!"); }
void SDKProxy::CatchCrash(const std::string& /*name*/, const std::string& /*reason*/,
                          const std::string& /*stackTrace*/) {}

// These values repeat the initialisers in the header, so a change must be made in both places. An
// initialisation already requested isn't cancelled; its answer can still change IsInit afterwards.
void SDKProxy::ResetStatics() {
    sdkUtilClassName = "com/qmbr/SDKUtil";
    androidUtilClassName = "com/qmbr/AndroidUtil";
    useSDK = true;
    IsInit = false;
}

// The compiler doesn't check the name strings against the members, so renaming a method or field
// means checking its string by hand.
void SDKProxy::Reflect(ClassBuilder<SDKProxy>& c) {
    c.Doc("Static facade over the platform SDK (account, channel and device calls).");
    c.StaticField("sdkUtilClassName", &SDKProxy::sdkUtilClassName);
    c.StaticField("androidUtilClassName", &SDKProxy::androidUtilClassName);
    c.StaticField("useSDK", &SDKProxy::useSDK).Doc("whether the platform layer is called");
    c.StaticField("IsInit", &SDKProxy::IsInit)
        .Doc("set when the platform reports a successful initialisation");
    c.StaticMethod("InitSDK", &SDKProxy::InitSDK);
    c.StaticMethod("Login", &SDKProxy::Login).Doc("the answer arrives as AndroidListener.OnLoginSucced/Failed");
    c.StaticMethod("LoginResp", &SDKProxy::LoginResp).Args({"json"});
    c.StaticMethod("Logout", &SDKProxy::Logout);
    c.StaticMethod("ChangeAccount", &SDKProxy::ChangeAccount);
    c.StaticMethod("ShowUserCenter", &SDKProxy::ShowUserCenter);
    // The names follow the parameter order of the C++ signature, including its spelling creatTime.
    c.StaticMethod("SendUserData", &SDKProxy::SendUserData)
        .Args({"dataType", "roleId", "roleName", "roleLevel", "serverId", "serverName", "vipLevel", "power",
               "sex", "remainGold", "partyId", "partyName", "partyRoleId", "partyRoleName", "creatTime",
               "friendList"});
    // The platform's message is called NotchFitCallback; SDKListener passes it on under the script
    // name given here.
    c.StaticMethod("NotchFit", &SDKProxy::NotchFit).Doc("the report arrives as AndroidListener.OnNotchCallback");
    c.StaticMethod("ExitGame", &SDKProxy::ExitGame);
    c.StaticMethod("ShowPrivacy", &SDKProxy::ShowPrivacy);
    c.StaticMethod("ShowUserAgreement", &SDKProxy::ShowUserAgreement);
    c.StaticMethod("OpenOrDownloadApp", &SDKProxy::OpenOrDownloadApp).Args({"schemalUrl"});
    c.StaticMethod("GetChannelId", &SDKProxy::GetChannelId).Doc("\"0\" without the SDK");
    c.StaticMethod("GetParentChannelId", &SDKProxy::GetParentChannelId).Doc("\"0\" without the SDK");
    c.StaticMethod("GetGameConfig", &SDKProxy::GetGameConfig).Doc("the game configuration JSON text");
    c.StaticMethod("GetEditionConfig", &SDKProxy::GetEditionConfig);
    c.StaticMethod("GetExtData", &SDKProxy::GetExtData);
    c.StaticMethod("GetDeviceID", &SDKProxy::GetDeviceID);
    c.StaticMethod("CheckInstallApp", &SDKProxy::CheckInstallApp).Doc("false without the SDK");
    c.StaticMethod("GetChannelName", &SDKProxy::GetChannelName).Doc("\"qm\" without the SDK");
    c.StaticMethod("GetAndroidVersion", &SDKProxy::GetAndroidVersion).Doc("the system API level");
    c.StaticMethod("GetAvailableStorage", &SDKProxy::GetAvailableStorage)
        .Doc("free storage as the platform reports it; 10000 without the SDK");
    // A change takes effect at the next call, since the methods that depend on useSDK read it when
    // they run.
    c.StaticMethod("SetUseSDK", &SDKProxy::SetUseSDK).Args({"use"});
    c.StaticMethod("IsUseSDK", &SDKProxy::IsUseSDK);
    c.StaticMethod("GetPlatform", &SDKProxy::GetPlatform);
    c.StaticMethod("GetNetworkType", &SDKProxy::GetNetworkType).Doc("\"no network\", \"3G/4G\" or \"wifi\"");
    c.StaticMethod("GetOpenId", &SDKProxy::GetOpenId);
    c.StaticMethod("TranslateText", &SDKProxy::TranslateText).Args({"txt", "targetLanguage"});
    c.StaticMethod("ShowBindAccount", &SDKProxy::ShowBindAccount);
    c.StaticMethod("ShowRewardedVideo", &SDKProxy::ShowRewardedVideo).Args({"type"});
    c.StaticMethod("ShowInterstitialAd", &SDKProxy::ShowInterstitialAd);
    c.StaticMethod("CPEvent", &SDKProxy::CPEvent).Args({"key", "json"});
    c.StaticMethod("RoleUpgrade", &SDKProxy::RoleUpgrade).Args({"newLevel", "newLevelStr"});
    c.StaticMethod("ShowFaceBookShareUri", &SDKProxy::ShowFaceBookShareUri).Args({"topic"});
    c.StaticMethod("ChangeLanguage", &SDKProxy::ChangeLanguage).Args({"lang"});
    c.StaticMethod("OpenFacebookPage", &SDKProxy::OpenFacebookPage);
    c.StaticMethod("ShowShareInvite", &SDKProxy::ShowShareInvite).Args({"roleId"});
    c.StaticMethod("CatchCrash", &SDKProxy::CatchCrash).Args({"name", "reason", "stackTrace"});
}

}  // namespace tessary
