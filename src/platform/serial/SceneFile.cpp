/*
 * Converts between a scene's JSON document and the roots of a world. Loading parses the text,
 * checks the document's outer shape, then gives each tree to one ObjectTreeReader, so that
 * references can cross roots. Saving runs the other way: one ObjectTreeWriter produces the nodes,
 * which are wrapped together with the settings and dumped as text. The functions taking a path add
 * file access around the ones working on text.
 */
#include "platform/serial/SceneFile.h"

#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/serial/JsonText.h"
#include "platform/serial/ObjectTreeReader.h"
#include "platform/serial/ObjectTreeWriter.h"

namespace tessary {

// The outer shape is checked in full before the first AddTree, so an error there is reported
// before objects are created. These checks go through reader.Fail to get messages in the same form
// as the reader's own.
SceneLoadResult LoadSceneText(World& world, std::string_view text, std::string_view fileName,
                              const LoadOptions& options) {
    SceneLoadResult result;
    nlohmann::json document;
    if (!serial::ParseJsonText(text, fileName, document, result.error)) return result;
    serial::ObjectTreeReader reader(world, std::string(fileName), options);
    if (!document.is_object()) {
        reader.Fail("", Format("a scene object {{\"settings\": ..., \"roots\": [...]}} expected, got {0}",
                               document.type_name()));
        result.error = reader.error();
        return result;
    }
    // Unknown keys are errors because "roots" is optional: a misspelt "root" would otherwise load
    // as an empty scene.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "settings" && it.key() != "roots") {
            reader.Fail("", Format("unknown key '{0}'", it.key()));
            result.error = reader.error();
            return result;
        }
    }
    if (auto settings = document.find("settings"); settings != document.end()) {
        if (!settings->is_object()) {
            reader.Fail("", Format("'settings': object expected, got {0}", settings->type_name()));
            result.error = reader.error();
            return result;
        }
        result.settings = std::move(*settings);
    }
    auto roots = document.find("roots");
    if (roots != document.end() && !roots->is_array()) {
        reader.Fail("", Format("'roots': array expected, got {0}", roots->type_name()));
        result.error = reader.error();
        return result;
    }
    if (roots != document.end()) {
        for (const nlohmann::json& tree : *roots) {
            // The break needs no error handling of its own: Finish is called in either case, and
            // its result decides whether the load succeeded.
            if (!reader.AddTree(tree, nullptr)) break;
        }
    }
    if (!reader.Finish()) {
        result.error = reader.error();
        // The settings were moved into the result before the trees were built, so a failure has to
        // reset them to {}.
        result.settings = nlohmann::json::object();
        return result;
    }
    result.roots = reader.roots();
    result.ok = true;
    return result;
}

SceneLoadResult LoadScene(World& world, const std::filesystem::path& file, const LoadOptions& options) {
    std::string text;
    SceneLoadResult result;
    if (!serial::ReadTextFile(file, text, result.error)) return result;
    return LoadSceneText(world, text, file.generic_string(), options);
}

bool SceneToJsonText(const std::vector<const SceneObject*>& roots, const nlohmann::json& settings,
                     std::string_view fileName, std::string& out, std::string& error) {
    if (!settings.is_object()) {
        error =
            Format("{0}: the scene settings must be a JSON object, not {1}", fileName, settings.type_name());
        return false;
    }
    // Braces are needed: with parentheses this line would declare a function.
    serial::ObjectTreeWriter writer{std::string(fileName)};
    std::vector<nlohmann::ordered_json> trees;
    if (!writer.Write(roots, trees)) {
        error = writer.error();
        return false;
    }
    // ordered_json keeps insertion order, so "settings" comes before "roots" in the text.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["settings"] = nlohmann::ordered_json(settings);
    document["roots"] = nlohmann::ordered_json::array();
    for (auto& tree : trees) document["roots"].push_back(std::move(tree));
    if (!serial::DumpJsonText(document, out, error)) {
        // The writer's errors already start with the file name, while this one gets it here.
        error = std::string(fileName) + ": " + error;
        return false;
    }
    return true;
}

bool SaveScene(const World& world, const std::filesystem::path& file, const nlohmann::json& settings,
               std::string& error) {
    std::vector<const SceneObject*> roots;
    for (SceneObject* root : world.rootObjects()) roots.push_back(root);
    std::string text;
    // && keeps WriteTextFile from running when the conversion failed, so the file is not touched
    // with partial text.
    return SceneToJsonText(roots, settings, file.generic_string(), text, error) &&
           serial::WriteTextFile(file, text, error);
}

}  // namespace tessary
