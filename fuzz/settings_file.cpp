// Fuzzes the client settings file: reading the document, and what start-up takes from it (the
// repository and game-server settings, the desktop SDK stand-in's answers, every value the client
// looks up). A refused file must leave the previous document in place.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "boot/ApplicationConst.h"
#include "platform/log/Log.h"
#include "platform/sdk/DesktopSdkStandIn.h"
#include "platform/settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    static const bool quiet = (Log::ClearSinks(), true);  // the messages are built, not printed
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Settings settings;
    settings.Load(nlohmann::json{{"productName", "before"}}, "before.json");
    std::string error;
    if (!settings.LoadText(text, "settings.json", error)) {
        if (error.rfind("settings.json: ", 0) != 0) __builtin_trap();  // errors name the file
        if (settings.GetString("/productName") != "before" || settings.sourceName() != "before.json")
            __builtin_trap();
        return 0;
    }
    if (!settings.document().is_object()) __builtin_trap();

    ApplicationConst::ResetStatics();
    ApplicationConst::ApplySettings(settings);
    if (ApplicationConst::SocketPort < 1 || ApplicationConst::SocketPort > 65535) __builtin_trap();
    const DesktopSdkStandIn sdk(settings);
    if (sdk.listenerObject().empty()) __builtin_trap();

    for (const char* pointer :
         {"/productName", "/assets/bundleKey", "/assets/defaultPackage", "/scripts/rc4Pass",
          "/scripts/supportFolder", "/resources/builtinFolder", "/content/packConfig", "/analytics/appId",
          "/analytics/serverUrl", "/analytics/eventFile"}) {
        (void)settings.GetString(pointer);
    }
    (void)settings.GetInt("/scripts/memoryLimitMB");
    (void)settings.GetBool("/sdk/gameConfig/is_debug");
    (void)settings.GetDouble("/gameServer/port");
    // Pointers taken from the text itself, malformed ones included.
    for (const auto& [key, value] : settings.document().items()) {
        (void)settings.Find(key);
        (void)settings.Find("/" + key);
    }
    return 0;
}
