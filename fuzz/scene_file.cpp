// Fuzzes the scene file reader with every component type of the framework registered. A file that is
// read writes a text that reads and writes back byte for byte; a file that is refused leaves the world
// as it was. Roots given as active (or without "active") are loaded inactive, so that no component's
// Awake runs: the game's own components would start the whole client.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "modules/RegisterModules.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/serial/SceneFile.h"
#include "platform/time/Clock.h"

namespace {

using namespace tessary;

// The text with each root's "active" set to false, when it is a scene document; else the text as it is.
std::string Inactive(std::string_view text) {
    nlohmann::json document;
    std::string error;
    if (!ReadJson(text, "scene", document, error) || !document.is_object()) return std::string(text);
    const auto roots = document.find("roots");
    if (roots == document.end() || !roots->is_array()) return std::string(text);
    for (nlohmann::json& root : *roots) {
        if (!root.is_object()) continue;
        const auto active = root.find("active");
        if (active == root.end() || active->is_boolean()) root["active"] = false;
    }
    try {
        return document.dump();
    } catch (const nlohmann::json::exception&) {
        return std::string(text);
    }
}

bool Write(const SceneLoadResult& scene, std::string& out) {
    std::vector<const SceneObject*> roots(scene.roots.begin(), scene.roots.end());
    std::string error;
    return SceneToJsonText(roots, scene.settings, "fuzz.scene.json", out, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Log::ClearSinks();  // the messages are built, not printed
        RegisterModules();
        return true;
    }();
    (void)ready;
    const std::string text = Inactive({reinterpret_cast<const char*>(data), size});

    auto clock = std::make_shared<ManualClock>();
    World world(clock);
    World::Scope scope(world);
    world.CreateObject("AlreadyThere");
    const SceneLoadResult scene = LoadSceneText(world, text, "fuzz.scene.json");
    if (!scene) {
        if (scene.error.empty() || world.rootObjects().size() != 1) __builtin_trap();
        return 0;
    }
    std::string first;
    if (!Write(scene, first)) return 0;  // e.g. a text field holding bytes that are not UTF-8

    World other(clock);
    World::Scope otherScope(other);
    const SceneLoadResult again = LoadSceneText(other, first, "fuzz.scene.json");
    if (!again) __builtin_trap();  // what was written must read
    std::string second;
    if (!Write(again, second) || second != first) __builtin_trap();
    return 0;
}
