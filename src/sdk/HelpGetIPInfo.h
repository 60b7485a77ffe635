#pragma once
// HelpGetIPInfo: the component the scripts ask for the player's region. GetPlayerIPInfo GETs
// serviceUrl + url + "?lang=zh-CN" on a resumable task of the component and calls the script function
// with the answer's regionName (nil when the answer has none).
//
// The script function is released once the lookup ends, whatever the outcome: called, a network or
// HTTP error, a time-out, an answer that does not read, or the component destroyed before the answer.
#include <functional>
#include <string>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"
#include "platform/tasks/Task.h"

namespace tessary {

class HelpGetIPInfo : public Behaviour {
    TESSARY_COMPONENT(HelpGetIPInfo, Behaviour)

public:
    // The service's base address, whose path ends in "/json" (setting /ipLookup/serviceUrl).
    static inline std::string serviceUrl;
    // Seconds a lookup may take before it counts as failed (setting /ipLookup/timeoutSeconds).
    static inline double timeoutSeconds = 10;
    // Whether the language service's current language is English (installed by the boot module,
    // which owns the language service).
    static inline std::function<bool()> currentLanguageIsEnglish;

    void GetPlayerIPInfo(const std::string& url, LuaFunction luaFunction);
    // GETs `ip` (a whole address) and, on success, calls `callback` with the response text.
    Task GetIPInfo(std::string ip, std::function<void(const std::string&)> callback);
    // "?lang=en" when the current language is English, else "?lang=zh-CN".
    static std::string GetLanguageStr();

    static void Reflect(ClassBuilder<HelpGetIPInfo>& c);
};

}  // namespace tessary
