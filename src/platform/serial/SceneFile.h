#pragma once
// Scene files: the roots of a scene and the settings it carries (format: SerialFormat.h).
//
//   { "settings": { "ambient": ..., "fog": ... }, "roots": [ tree, tree, ... ] }
//
// "settings" is free-form: it is kept as written (and written back as given) for the modules that
// read scene settings; a missing one is {}. Ids are shared by the whole file, so a component of one
// root may refer to an object of another.
//
//   auto scene = LoadScene(world, "boot.scene.json");
//   if (!scene) Log::Error(scene.error);
//
// Loading creates the roots in the world, after the objects already there; all of them are built
// and every field set before any Awake runs. A failed load leaves the world as it was. Main thread
// only; nothing here logs.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/SerialFormat.h"

namespace tessary {

class SceneObject;
class World;

struct SceneLoadResult {
    bool ok = false;
    std::string error;
    nlohmann::json settings = nlohmann::json::object();
    std::vector<SceneObject*> roots;  // the file's roots, in order (those still alive after Awake)

    explicit operator bool() const { return ok; }
};

SceneLoadResult LoadScene(World& world, const std::filesystem::path& file, const LoadOptions& options = {});
SceneLoadResult LoadSceneText(World& world, std::string_view text, std::string_view fileName,
                              const LoadOptions& options = {});

// `settings` must be a JSON object. Every root of `roots` is written, in order.
bool SceneToJsonText(const std::vector<const SceneObject*>& roots, const nlohmann::json& settings,
                     std::string_view fileName, std::string& out, std::string& error);
// Writes every root object of the world (World::rootObjects order).
bool SaveScene(const World& world, const std::filesystem::path& file, const nlohmann::json& settings,
               std::string& error);

}  // namespace tessary
