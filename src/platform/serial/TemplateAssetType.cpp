/*
 * Connects SceneTemplate to the package service through two callbacks under the type name
 * "template". The decoder parses the payload with the asset address as file name, so parse errors
 * carry the address. The hook turns the untyped parent argument into a Transform* through
 * ParentFrom, then lets the template choose the world and make the copy.
 */
#include "platform/serial/TemplateAssetType.h"

#include <any>

#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/serial/SceneTemplate.h"

namespace tessary {
namespace {

// The parent named by the hook's argument; false (with error) for anything else or a dead handle.
bool ParentFrom(const std::any& parent, Transform*& out, std::string& error) {
    out = nullptr;
    if (!parent.has_value()) return true;
    const Object* named = nullptr;
    // any_cast matches the stored type exactly, so a const pointer or a pointer to a Transform
    // subclass ends in the error branch. The outer test is about the type; the pointer inside may
    // still be null.
    if (const auto* o = std::any_cast<SceneObject*>(&parent)) {
        named = *o;
    } else if (const auto* t = std::any_cast<Transform*>(&parent)) {
        named = *t;
    } else if (const auto* ho = std::any_cast<Handle<SceneObject>>(&parent)) {
        named = ho->TryGet();
    } else if (const auto* ht = std::any_cast<Handle<Transform>>(&parent)) {
        named = ht->TryGet();
    } else {
        error = "the parent must be a SceneObject*, Transform* or a handle to one";
        return false;
    }
    // A null pointer or dead handle is an error, not a request for a root; that takes an empty
    // any.
    if (IsNull(named)) {
        error = "the parent was destroyed";
        return false;
    }
    if (const auto* object = dynamic_cast<const SceneObject*>(named)) {
        out = object->transform();
    } else {
        out = const_cast<Transform*>(static_cast<const Transform*>(named));
    }
    return true;
}

}  // namespace

void RegisterTemplateAssetType(AssetTypeRegistry& registry) {
    registry.RegisterDecoder("template",
                             [](std::string& payload, const std::string& address,
                                std::string& error) -> std::shared_ptr<AssetObject> {
                                 return SceneTemplate::Parse(payload, address, error);
                             });
    registry.RegisterInstantiateHook(
        "template", [](const AssetObject& asset, const std::any& parent, std::string& error) -> std::any {
            const auto* source = dynamic_cast<const SceneTemplate*>(&asset);
            if (!source) {
                error = "cannot instantiate " + asset.Address() + ": it was not decoded as a template";
                return {};
            }
            Transform* into = nullptr;
            if (!ParentFrom(parent, into, error)) {
                error = "cannot instantiate " + asset.Address() + ": " + error;
                return {};
            }
            SceneObject* copy = source->Instantiate(into, error);
            if (!copy) return {};
            // Stored as exactly SceneObject*, the type a caller must name in any_cast.
            return copy;
        });
}

}  // namespace tessary
