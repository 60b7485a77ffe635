#pragma once
// Reflection of what the asset manager hands to scripts: the loaded asset objects its callbacks and
// held script functions receive (scene objects are described by the scene module).
namespace ResModule {

// Registers AssetObject and TextAsset; repeating it is harmless.
void RegisterAssetsTypes();

}  // namespace ResModule
