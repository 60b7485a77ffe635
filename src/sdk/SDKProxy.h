#pragma once
// SDKProxy: the static facade over the platform SDK classes (account, channel and game-service calls
// on "com/qmbr/SDKUtil", device queries on "com/qmbr/AndroidUtil"). With `useSDK` false the SDK-only
// calls do nothing and the queries return their defaults, so the game runs without the platform
// layer; NotchFit and GetAndroidVersion reach the platform either way.
//
// Every call goes through PlatformSdk (platform/sdk): the phone's Java layer, the desktop stand-in
// or a test double. The call's log line ("<Name>!!!") is written before the call. A failed platform
// call raises SdkCallError to the caller, except in GetExtData, GetDeviceID, CheckInstallApp and
// OpenOrDownloadApp, which log a null result or a missing method as an error, ignore any other
// failure, and return their default.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class SdkCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SDKProxy {
public:
    static inline std::string sdkUtilClassName = "com/qmbr/SDKUtil";
    static inline std::string androidUtilClassName = "com/qmbr/AndroidUtil";
    // Whether the platform layer is called; the boot component overwrites it from its setting.
    static inline bool useSDK = true;
    // Set by the platform's initialisation answer (SDKListener).
    static inline bool IsInit = false;

    // Account and session; the answers arrive later as messages to SDKListener.
    static void InitSDK();
    static void Login();
    static void LoginResp(const std::string& json);
    static void Logout();
    // Logs "ChangeAccount!!!", then Logout().
    static void ChangeAccount();
    static void ShowUserCenter();
    static void SendUserData(std::int32_t dataType, const std::string& roleId, const std::string& roleName,
                             std::int32_t roleLevel, const std::string& serverId, const std::string& serverName,
                             std::int32_t vipLevel, const std::string& power, const std::string& sex,
                             const std::string& remainGold, const std::string& partyId,
                             const std::string& partyName, const std::string& partyRoleId,
                             const std::string& partyRoleName, const std::string& creatTime,
                             const std::string& friendList);
    // Asks for the notch report (NotchFitCallback); called with or without the SDK.
    static void NotchFit();
    static void ExitGame();
    static void ShowPrivacy();
    static void ShowUserAgreement();
    static void OpenOrDownloadApp(const std::string& schemalUrl);

    // Queries with their defaults without the SDK.
    static std::string GetChannelId();        // "0"
    static std::string GetParentChannelId();  // "0"
    static std::string GetGameConfig();       // empty
    static std::string GetEditionConfig();    // empty
    static std::string GetExtData();          // empty
    static std::string GetDeviceID();         // empty
    static bool CheckInstallApp();            // false
    static std::string GetChannelName();      // "qm"
    // The system API level; asked with or without the SDK.
    static std::int32_t GetAndroidVersion();
    // Free storage as the platform reports it (the update flow asks for more than 1999); 10000.
    static std::int64_t GetAvailableStorage();

    // Answered here, without the platform.
    static void SetUseSDK(bool use) { useSDK = use; }
    static bool IsUseSDK() { return useSDK; }
    static std::string GetPlatform() { return "Android"; }
    // "no network", "3G/4G" (carrier data) or "wifi", from the application's reachability.
    static std::string GetNetworkType();
    static std::string GetOpenId();
    static std::string TranslateText(const std::string& txt, const std::string& targetLanguage);
    static void ShowBindAccount();
    static void ShowRewardedVideo(std::int32_t type);
    static void ShowInterstitialAd();
    static void CPEvent(const std::string& key, const std::string& json);
    static void RoleUpgrade(std::int32_t newLevel, const std::string& newLevelStr);
    static void ShowFaceBookShareUri(const std::string& topic);
    static void ChangeLanguage(const std::string& lang);
    static void OpenFacebookPage();
    static void ShowShareInvite(const std::string& roleId);
    static void CatchCrash(const std::string& name, const std::string& reason, const std::string& stackTrace);

    // Back to the start-up values (tests).
    static void ResetStatics();

    static void Reflect(ClassBuilder<SDKProxy>& c);
};

}  // namespace tessary
