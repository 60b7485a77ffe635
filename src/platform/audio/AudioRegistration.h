#pragma once
// Registers the audio classes with the reflection registry (scripts, scene and template files) and
// the component registry (AudioSource creatable by name), and the "mixer" asset type (".mixer" files
// decode to an AudioMixer, see AudioMixer.h) with the package service's type registry. Safe to call
// more than once; call it at start-up before scripts run or files are loaded.
namespace tessary {

class AssetTypeRegistry;

// Classes, plus the mixer decoder on AssetTypeRegistry::Default().
void RegisterAudioClasses();

// The "mixer" decoder on `registry`: the payload is a ".mixer" JSON document; the result is an
// AudioMixer named by its "name" or, without one, by the file's stem. Invalid documents fail the
// load with a message naming the address.
void RegisterAudioMixerAssetType(AssetTypeRegistry& registry);

}  // namespace tessary
