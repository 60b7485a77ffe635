#pragma once
// EventTrackProxy: the one facade between the game and the analytics SDK (platform/analytics).
// Callers pass event properties as JSON text. Forwarding is off until the scripts turn it on with
// EnableLog(true); while it is off every operation is a no-op (or answers the empty text) except
// SetUserPropertyAdd, which always forwards.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/reflect/ClassBuilder.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

// A callback taking nothing and returning a JSON text (the dynamic event properties).
using DynamicPropertyHandler = std::function<std::string()>;

class EventTrackProxy {
public:
    // The analytics project's app id and receiver endpoint (deployment settings, from the settings
    // file); no operation here reads them.
    static inline std::string tdKey;
    static inline std::string tdServerUrl;

    // Created on first access.
    static EventTrackProxy* Instance();

    bool IsEnableTrack = false;

    // The same as EnableLog(false).
    void Init();
    // The SDK's own logging and the forwarding switch.
    void EnableLog(bool isEnable);
    // When enabled: an empty `json` sends the event without properties; otherwise `json` must be a
    // JSON object (anything else raises an error naming the parser's complaint).
    void Track(const std::string& eventName, const std::string& json);
    // When enabled: a first-time event (sent once per device and event name), properties as Track.
    void FirstTrack(const std::string& eventName, const std::string& json);
    // When enabled and `json` reads as an object: properties added to every event.
    void SetStaticPublicProperty(const std::string& json);
    // When enabled: stores `func` (releasing the one it replaces) and registers a new DynamicData as
    // the SDK's dynamic-properties provider.
    void SetDynmicPublicProperty(DynamicPropertyHandler func);
    // The scripts' form: a function returning a JSON text.
    void SetDynmicPublicPropertyScript(LuaFunction func);
    // The stored handler's text, or the empty text when none is stored.
    std::string DoDynamicPropertyHandler();
    // When enabled and `json` reads as an object: user properties (overwritten; set only when unset).
    void SetUserProperty(const std::string& json);
    void SetUserPropertyOnce(const std::string& json);
    // When `json` reads as an object: adds its numbers to the user properties, enabled or not.
    void SetUserPropertyAdd(const std::string& json);
    // When enabled: the SDK's device id; else the empty text.
    std::string GetDeviceId();
    // When enabled: the server time (seconds since 1970) that corrects the event times.
    void CalibrateTime(std::int64_t unixTime);
    // When enabled: sends the pending events now.
    void Flush();
    // When enabled: sets or clears the account id attached to events.
    void Login(const std::string& accountId);
    void Logout();
    // When enabled: sets or reads the anonymous distinct id (reading gives "" when disabled).
    void SetGuestId(const std::string& guestId);
    std::string GetGuestId();

    // Back to a fresh instance (tests).
    static void ResetForTests();

    static void Reflect(ClassBuilder<EventTrackProxy>& c);

private:
    DynamicPropertyHandler handler_;
    // The script function behind handler_, released when replaced.
    LuaFunction scriptHandler_;
};

}  // namespace tessary
