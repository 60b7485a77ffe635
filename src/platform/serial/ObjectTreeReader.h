#pragma once
// ObjectTreeReader: builds object trees from the JSON of one file (format: SerialFormat.h).
//
//   ObjectTreeReader reader(world, "boot.scene.json", options);
//   for (const auto& tree : roots) if (!reader.AddTree(tree, nullptr)) ...;   // structure
//   if (!reader.Finish()) ...;                                                 // fields, activation
//   reader.error()  ->  "boot.scene.json: /Main/UIRoot: component 'Foo': unknown field 'bar'"
//
// AddTree creates the objects, their transforms and components (pass 1), so that Finish can then
// set every field (pass 2) with references to any object of the file. Until Finish returns, the
// trees are inactive: a root without a parent is held inactive and given its file "active" flag at
// the end; a tree under a parent relies on that parent being inactive in the hierarchy. No Awake
// runs before all fields are set. On failure (either step) everything created is destroyed at once
// and the world is as before.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/serial/SerialFormat.h"

namespace tessary {

class Component;
class Object;
class SceneObject;
class Transform;
class World;

namespace serial {

class ObjectTreeReader {
public:
    ObjectTreeReader(World& world, std::string fileName, const LoadOptions& options);
    ~ObjectTreeReader();
    ObjectTreeReader(const ObjectTreeReader&) = delete;
    ObjectTreeReader& operator=(const ObjectTreeReader&) = delete;

    // Name used for a root without "name" (templates: the file's stem).
    void SetDefaultRootName(std::string name) { defaultRootName_ = std::move(name); }

    // Pass 1 for one tree, under `parent` (null: a root of the world). False with error() set.
    bool AddTree(const nlohmann::json& node, Transform* parent);
    // Pass 2 and activation. False with error() set.
    bool Finish();

    const std::string& error() const { return error_; }
    // The trees' roots in order (empty after a failure).
    const std::vector<SceneObject*>& roots() const { return roots_; }

    // Fails the load with "<file>: <where>: <message>" (for the callers' own checks).
    bool Fail(const std::string& where, const std::string& message);

private:
    struct Node;
    class Codec;

    SceneObject* CreateNode(const nlohmann::json& node, Transform* parent, const std::string& parentPath,
                            std::size_t index, int depth);
    bool AddComponents(Node& node);
    bool ApplyTransform(Node& node);
    bool ApplyComponent(Node& node, const nlohmann::json& entry, Component& component);
    bool ApplyFields(const std::string& where, Object& target, const nlohmann::json& fields);
    bool RegisterId(const nlohmann::json& holder, Object& object, const std::string& where);
    void DestroyCreated();

    World& world_;
    std::string fileName_;
    LoadOptions options_;
    std::string defaultRootName_ = "New Game Object";
    std::string error_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<SceneObject*> roots_;
    std::vector<std::pair<SceneObject*, bool>> heldRoots_;  // root, its "active" flag
    std::map<std::int64_t, Object*> ids_;
    std::unique_ptr<Codec> codec_;
    bool failed_ = false;
};

}  // namespace serial
}  // namespace tessary
