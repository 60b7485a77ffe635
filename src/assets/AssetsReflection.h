#pragma once
// Reflection of the assets subsystem for scripts and scene files: the loaded asset objects the asset
// manager's callbacks and held script functions receive (scene objects are described by the scene
// module), the audio platform's classes and the SoundManager component.
namespace tessary {

// Registers AssetObject, TextAsset, the audio classes and SoundManager; repeating it is harmless.
void RegisterAssetsTypes();

}  // namespace tessary
