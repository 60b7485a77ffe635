#pragma once
// SDKProxy: the static facade over the platform SDK classes (account, channel and game-service calls
// on "com/qmbr/SDKUtil", device queries on "com/qmbr/AndroidUtil"). With `useSDK` false the SDK-only
// calls do nothing and the queries return their defaults, so the game runs without the platform
// layer.
//
// Every call goes through PlatformSdk (platform/sdk): the phone's Java layer, the desktop stand-in
// or a test double. A failed platform call raises SdkCallError to the caller.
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

    // Logs "InitSDK!!!" and asks the platform to initialise; the answer arrives as a message.
    static void InitSDK();
    // The game configuration JSON text; empty without the SDK.
    static std::string GetGameConfig();
    // Free storage as the platform reports it (the update flow asks for more than 1999); 10000 without
    // the SDK.
    static std::int64_t GetAvailableStorage();
    static void SetUseSDK(bool use) { useSDK = use; }
    static bool IsUseSDK() { return useSDK; }

    // Back to the start-up values (tests).
    static void ResetStatics();

    static void Reflect(ClassBuilder<SDKProxy>& c);
};

}  // namespace tessary
