#pragma once
// SoundManager: the game's named sound channels and mixers. The update flow attaches it to the boot
// scene's object "SoundManager", which carries a sound source of its own and one child per channel:
//
//   SoundManager  (AudioSource)  -> channel "Master"
//   ├─ Bgm        (AudioSource)  -> channel "Bgm"
//   ├─ Audio      (AudioSource)  -> channel "Audio"
//   ├─ Talk       (AudioSource)  -> channel "Talk"
//   ├─ Fight      (AudioSource)  -> channel "Fight"
//   └─ SceneAudio (AudioSource)  -> channel "SceneAudio"
//
// When created it becomes `instance` and registers those six channels in that order; a missing
// source logs "找不到名字为<name>的AudioSource" and is skipped. Mixers are registered on request from
// the content (asset type Sound, default extension ".mixer" unless the name ends in a supported one).
//
// Registering a channel or mixer name twice throws std::runtime_error to the caller (a script calling
// AddAudioSource or AddAudioMixer gets a Lua error); every other failure is logged and skipped.
// Clips and mixers load through ResourceManagerHelper (AssetType::Sound). Main thread only.
#include <map>
#include <memory>
#include <string>

#include "platform/scene/Behaviour.h"

namespace tessary {
class AudioMixer;
class AudioSource;
template <class T>
class ClassBuilder;
}  // namespace tessary

namespace tessary {

class SoundManager : public tessary::Behaviour {
    TESSARY_COMPONENT(SoundManager, tessary::Behaviour)

public:
    // The component created last (null once it is destroyed).
    static inline tessary::Handle<SoundManager> instance;

    // Channel name -> sound source; mixer name -> mixer (filled by AddAudioMixer).
    std::map<std::string, tessary::Handle<tessary::AudioSource>> _audioSourceDict;
    std::map<std::string, std::shared_ptr<tessary::AudioMixer>> _audioMixerDict;

    static SoundManager* Instance() { return instance.TryGet(); }

    // The channel's source, or null with the error "找不到名字为" + name + "的AudioSource" (also when
    // the registered source has been destroyed).
    tessary::AudioSource* GetAudioSource(const std::string& name) const;
    // The registered mixer, or null with the error "找不到名字为" + name + "的AudioMixer".
    std::shared_ptr<tessary::AudioMixer> GetAudioMixer(const std::string& name) const;
    // Registers the sound source of the child `name` (a '/'-separated path works too). A missing child
    // or one without a source logs "找不到名字为" + name + "的AudioSource".
    void AddAudioSource(const std::string& name);
    // Loads the mixer at "Build/Sound/" + path (".mixer" added unless the path ends in a supported
    // extension) and registers it as `name`; a missing asset logs "找不到路径为" + path + "的AudioMixer".
    void AddAudioMixer(const std::string& name, const std::string& path);
    // Routes the channel `name` into the first group matching "Master" of the mixer `name`. A missing
    // channel or an empty match logs "isSourceNil = {0}, isGroupNil = {1},isGroupEmpty = {2}" with
    // "True"/"False" (the group search always answers a list here, so isGroupNil is False).
    void SetAudioMixerGroup(const std::string& name);
    // The patch music on the "Bgm" channel: the clip "Build/Sound/" + name (".ogg" added unless the
    // name ends in a supported extension) set, looped and played when it exists; the volume becomes
    // 0.5 either way.
    void PlayPatchBgm(const std::string& name);

    static void Reflect(tessary::ClassBuilder<SoundManager>& c);

protected:
    void Awake() override;

private:
    // Adds `source` as channel `name`, or throws std::runtime_error when the name is taken.
    void Register(const std::string& name, tessary::AudioSource* source);
    static void LogMissingSource(const std::string& name);
};

}  // namespace tessary
