#pragma once
// The "template" asset type of the package service (AssetTypeRegistry).
//
// Decoder: the asset's bytes are a template file; the result is a SceneTemplate (errors name the
// asset's address and the object path). AssetRef fields resolve through DefaultAssetResolver().
// Instantiation hook (AssetHandle::InstantiateSync / InstantiateAsync): `parent` is empty, a
// SceneObject*, a Transform*, a Handle<SceneObject> or a Handle<Transform>; the copy goes into the
// parent's world (else World::Current()) and the result is the new root as a SceneObject*.
namespace tessary {

class AssetTypeRegistry;

void RegisterTemplateAssetType(AssetTypeRegistry& registry);

}  // namespace tessary
