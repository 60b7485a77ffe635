#pragma once
// Start-up registration of what scene and template files need.
namespace tessary {

class AssetTypeRegistry;

// The scene classes (RegisterSceneClasses) and AssetRef. Safe to call more than once; the readers
// and writers call it themselves.
void RegisterSerialClasses();

// RegisterSerialClasses, plus the "template" asset type in `registry`: its decoder makes a
// SceneTemplate from a file's bytes (asset references resolved through DefaultAssetResolver()),
// and its instantiation hook copies it (TemplateAssetType.h).
void RegisterSerialTypes(AssetTypeRegistry& registry);
void RegisterSerialTypes();  // with AssetTypeRegistry::Default()

}  // namespace tessary
