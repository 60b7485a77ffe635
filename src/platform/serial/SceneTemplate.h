#pragma once
// SceneTemplate: a loaded template (".prefab"): an object tree that Instantiate copies.
//
// The template keeps a prototype tree in a private World of its own, under an inactive holder
// object, so the prototype is a complete, typed object tree (every field set, references wired) on
// which no callback ever runs and which no query of a live scene finds. Instantiate is the engine's
// deep copy (World::Instantiate): components created by type, fields copied through reflection,
// references inside the tree re-pointed to the copies, references to anything else kept; Awake and
// OnEnable of the copies run before it returns. The copy's root is named "<root name>(Clone)" and
// keeps the root's "active" flag.
//
// A template is also the asset of type "template" (AssetObject): see TemplateAssetType.h.
//
//   std::string error;
//   auto panel = SceneTemplate::Load("Assets/UI/Panel.prefab", error);
//   if (!panel) Log::Error(error);          // "Assets/UI/Panel.prefab: /Panel/Title: component ..."
//   SceneObject* copy = panel->Instantiate(world, canvas->transform());
//
// Main thread only. Nothing here logs: failures return null (or false) with the error text.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assetpkg/AssetObject.h"
#include "platform/scene/Handle.h"
#include "platform/serial/SerialFormat.h"

namespace tessary {

class SceneObject;
class Transform;
class World;

class SceneTemplate final : public AssetObject {
public:
    // From the JSON text of a template file; `fileName` names it in errors, and its stem names a
    // root without "name".
    static std::shared_ptr<SceneTemplate> Parse(std::string_view text, std::string_view fileName,
                                                std::string& error, const LoadOptions& options = {});
    static std::shared_ptr<SceneTemplate> Load(const std::filesystem::path& file, std::string& error,
                                               const LoadOptions& options = {});
    // A template holding a copy of a live tree (references out of the tree are kept as they are).
    static std::shared_ptr<SceneTemplate> FromObject(const SceneObject& original);

    ~SceneTemplate() override;
    SceneTemplate(const SceneTemplate&) = delete;
    SceneTemplate& operator=(const SceneTemplate&) = delete;

    // The prototype's root (null only if someone destroyed it). Changing the prototype changes
    // every later copy.
    SceneObject* root() const { return root_.TryGet(); }

    // A copy in `world`, under `parent` (null: a root). worldPositionStays as World::Instantiate.
    // Null with error when the prototype is gone or the parent does not belong to `world`.
    SceneObject* Instantiate(World& world, Transform* parent = nullptr,
                             bool worldPositionStays = false) const;
    // In the parent's world, else World::Current(); null (and `error`) without either.
    SceneObject* Instantiate(Transform* parent, std::string& error) const;

    // The template file's text (format: SerialFormat.h); false with error (naming the asset address,
    // else the file the template was read from).
    bool ToJsonText(std::string& out, std::string& error) const;
    bool Save(const std::filesystem::path& file, std::string& error) const;

private:
    SceneTemplate();
    // The asset address, else the file name given when loading.
    const std::string& Label() const { return Address().empty() ? fileName_ : Address(); }

    std::unique_ptr<World> world_;
    std::string fileName_;  // for messages when the template has no asset address
    Handle<SceneObject> holder_;
    Handle<SceneObject> root_;
};

// The template-file text of any live tree (its root becomes the file's root).
bool TemplateToJsonText(const SceneObject& root, std::string_view fileName, std::string& out,
                        std::string& error);

}  // namespace tessary
