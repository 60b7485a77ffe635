// Fuzzes the template file reader (".prefab", the "template" asset type) with every component type
// of the framework registered. Reading builds the prototype without running any component callback;
// a template that is read writes a text that reads and writes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "modules/RegisterModules.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/serial/SceneTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    static const bool ready = [] {
        Log::ClearSinks();  // the messages are built, not printed
        RegisterModules();
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto prototype = SceneTemplate::Parse(text, "Assets/Fuzz.prefab", error);
    if (!prototype) {
        if (error.rfind("Assets/Fuzz.prefab", 0) != 0) __builtin_trap();  // errors name the file
        return 0;
    }
    std::string first;
    if (!prototype->ToJsonText(first, error)) return 0;  // e.g. a text field holding bytes that are not UTF-8
    const auto again = SceneTemplate::Parse(first, "Assets/Fuzz.prefab", error);
    if (!again) __builtin_trap();  // what was written must read
    std::string second;
    if (!again->ToJsonText(second, error) || second != first) __builtin_trap();
    return 0;
}
