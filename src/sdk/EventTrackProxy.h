#pragma once
// EventTrackProxy: the one facade between the game and the analytics SDK (platform/analytics).
// Callers pass event properties as JSON text. Forwarding is off until the scripts turn it on with
// EnableLog(true); while it is off, Track sends nothing.
#include <string>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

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

    // Back to a fresh instance (tests).
    static void ResetForTests();

    static void Reflect(ClassBuilder<EventTrackProxy>& c);
};

}  // namespace tessary
