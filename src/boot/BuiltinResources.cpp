/*
 * Loads template files by name from one folder and keeps them in a map, so later requests for a
 * name skip the disk. SetFolder must come before the first Load. Load returns a plain pointer into
 * a kept template, and SetFolder and Clear drop those templates, so a pointer obtained earlier
 * should not be used after either call.
 */
#include "boot/BuiltinResources.h"

#include <filesystem>
#include <map>
#include <memory>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/serial/SceneTemplate.h"

namespace tessary {
namespace {

struct ResourceState {
    std::string folder;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::shared_ptr<SceneTemplate>, std::less<>> templates;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

// A resource name is one plain file name: no folders, no way out of the resource folder.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

void BuiltinResources::SetFolder(std::string folder) {
    State().folder = std::move(folder);
    // Entries are keyed by name alone, so ones from the previous folder would otherwise still be
    // returned.
    State().templates.clear();
}

const std::string& BuiltinResources::Folder() { return State().folder; }

const SceneObject* BuiltinResources::Load(std::string_view name) {
    ResourceState& state = State();
    if (const auto found = state.templates.find(name); found != state.templates.end()) {
        return found->second->root();
    }
    if (!IsPlainName(name)) {
        Log::ErrorF("built-in resource '{0}': not a plain resource name", name);
        return nullptr;
    }
    if (state.folder.empty()) {
        Log::ErrorF("built-in resource '{0}': no built-in resource folder is set", name);
        return nullptr;
    }
    const std::filesystem::path file =
        std::filesystem::path(state.folder) / (std::string(name) + ".prefab.json");
    std::string error;
    // A failure is not remembered, so the next call for this name tries the file again.
    std::shared_ptr<SceneTemplate> loaded = SceneTemplate::Load(file, error);
    if (!loaded) {
        Log::ErrorF("built-in resource '{0}': {1}", name, error);
        return nullptr;
    }
    // The root is fetched before the move, which leaves loaded null.
    const SceneObject* root = loaded->root();
    state.templates.emplace(std::string(name), std::move(loaded));
    return root;
}

void BuiltinResources::Clear() { State().templates.clear(); }

}  // namespace tessary
