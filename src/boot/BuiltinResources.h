#pragma once
// The engine's built-in resources: templates shipped with the application itself, outside the asset
// packages (the update window must exist before any package is ready). Each one is a template file
// "<folder>/<name>.prefab.json"; the folder comes from the settings file (/resources/builtinFolder,
// relative to the settings file) and is set by the host at start-up.
//
// A template is loaded on first use and kept for the process; Load returns the template object to
// pass to Instantiate (it lives outside every scene and is never active).
#include <string>
#include <string_view>

namespace tessary {

class SceneObject;

class BuiltinResources {
public:
    static void SetFolder(std::string folder);
    static const std::string& Folder();
    // The template, or null (with an error naming the file) when it is missing or invalid.
    static const SceneObject* Load(std::string_view name);
    // Forgets the loaded templates (tests).
    static void Clear();
};

}  // namespace tessary
