/*
 * Keeps a prototype object tree in a private world and copies it into other worlds on request. The
 * prototype comes from JSON text, a file or an existing object, and sits under an inactive holder.
 * root_ is a handle that may stop resolving, so the methods that use the prototype check it first
 * and report its loss. Saving passes the prototype through ObjectTreeWriter as a single tree.
 */
#include "platform/serial/SceneTemplate.h"

#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/serial/JsonText.h"
#include "platform/serial/ObjectTreeReader.h"
#include "platform/serial/ObjectTreeWriter.h"
#include "platform/time/Clock.h"

namespace tessary {

SceneTemplate::SceneTemplate() : world_(std::make_unique<World>(std::make_shared<ManualClock>())) {
    // The holder is made inactive before anything is put under it. ObjectTreeReader relies on this
    // for a tree with a parent, as it does not hold such a root inactive itself.
    SceneObject* holder = world_->CreateObject("Template");
    holder->SetActive(false);
    holder_ = holder;
}

SceneTemplate::~SceneTemplate() = default;

// On failure the half-built template goes out of scope, and its private world with it, so the
// caller gets null and `error`. The reader refers to that world and is declared after `result`, so
// it is destroyed first.
std::shared_ptr<SceneTemplate> SceneTemplate::Parse(std::string_view text, std::string_view fileName,
                                                    std::string& error, const LoadOptions& options) {
    nlohmann::json document;
    if (!serial::ParseJsonText(text, fileName, document, error)) return nullptr;
    std::shared_ptr<SceneTemplate> result(new SceneTemplate());
    serial::ObjectTreeReader reader(*result->world_, std::string(fileName), options);
    // Must be set before AddTree, which creates the root. stem() strips just the last extension:
    // "ui/Button.template.json" gives "Button.template".
    reader.SetDefaultRootName(std::filesystem::path(fileName).stem().string());
    if (!reader.AddTree(document, result->holder_->transform()) || !reader.Finish()) {
        error = reader.error();
        return nullptr;
    }
    // One tree was added and Finish succeeded, so front() is that tree's root.
    result->root_ = reader.roots().front();
    result->fileName_ = std::string(fileName);
    return result;
}

std::shared_ptr<SceneTemplate> SceneTemplate::Load(const std::filesystem::path& file, std::string& error,
                                                   const LoadOptions& options) {
    std::string text;
    if (!serial::ReadTextFile(file, text, error)) return nullptr;
    return Parse(text, file.generic_string(), error, options);
}

// Copies into the template's own world, so destroying the original later leaves the prototype in
// place.
std::shared_ptr<SceneTemplate> SceneTemplate::FromObject(const SceneObject& original) {
    if (original.IsDestroyed()) return nullptr;
    std::shared_ptr<SceneTemplate> result(new SceneTemplate());
    SceneObject* copy = result->world_->Instantiate(original, result->holder_->transform());
    if (!copy) return nullptr;
    // Sets the name explicitly, so that the prototype carries the original's name whatever
    // Instantiate called the copy.
    copy->SetName(original.name());
    result->root_ = copy;
    result->fileName_ = original.name();
    return result;
}

SceneObject* SceneTemplate::Instantiate(World& world, Transform* parent, bool worldPositionStays) const {
    const SceneObject* prototype = root_.TryGet();
    if (!prototype) {
        Log::Error("SceneTemplate: the prototype was destroyed");
        return nullptr;
    }
    return world.Instantiate(*prototype, parent, worldPositionStays);
}

// Without a parent the copy goes into the current world; with one, into the parent's world.
// Failures are returned through `error`, which is left alone on success, whereas the overload
// above logs a lost prototype.
SceneObject* SceneTemplate::Instantiate(Transform* parent, std::string& error) const {
    World* world = parent ? parent->world() : World::Current();
    if (!world) {
        error = "no parent and no current world to instantiate " + Label() + " into";
        return nullptr;
    }
    if (!root_) {
        error = "the prototype of " + Label() + " was destroyed";
        return nullptr;
    }
    SceneObject* copy = world->Instantiate(*root_, parent);
    if (!copy) error = "instantiation of " + Label() + " failed";
    return copy;
}

bool SceneTemplate::ToJsonText(std::string& out, std::string& error) const {
    const SceneObject* prototype = root_.TryGet();
    if (!prototype) {
        error = "the prototype was destroyed";
        return false;
    }
    return TemplateToJsonText(*prototype, Label(), out, error);
}

// Errors name the target file here, not the template's label as in ToJsonText. The file is written
// only once the whole text has been produced.
bool SceneTemplate::Save(const std::filesystem::path& file, std::string& error) const {
    const SceneObject* prototype = root_.TryGet();
    if (!prototype) {
        error = file.generic_string() + ": the prototype was destroyed";
        return false;
    }
    std::string text;
    return TemplateToJsonText(*prototype, file.generic_string(), text, error) &&
           serial::WriteTextFile(file, text, error);
}

// The text is the bare node of one tree, without the "settings" and "roots" wrapper of a scene,
// which is why Parse can hand its document straight to AddTree. A reference to an object outside
// `root` makes the write fail.
bool TemplateToJsonText(const SceneObject& root, std::string_view fileName, std::string& out,
                        std::string& error) {
    serial::ObjectTreeWriter writer{std::string(fileName)};
    std::vector<nlohmann::ordered_json> trees;
    if (!writer.Write({&root}, trees)) {
        error = writer.error();
        return false;
    }
    // Write gives one node per root, so after success front() exists.
    if (!serial::DumpJsonText(trees.front(), out, error)) {
        error = std::string(fileName) + ": " + error;
        return false;
    }
    return true;
}

}  // namespace tessary
