/*
 * Gives the game's sound channels and audio mixers names by which they can be fetched. Awake
 * registers the component's own source as "Master" and then one source for each fixed child name;
 * mixers are added later by asset path. Lookups that fail log an error and return null, while
 * registering a name twice throws. SetAudioMixerGroup joins the two tables, so the mixer and the
 * source must be registered under the same name before it is called.
 */
#include "assets/SoundManager.h"

#include <stdexcept>

#include "assets/ResourceManagerHelper.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Transform.h"

namespace tessary {

namespace {

// Each entry is both the child object's name and the key its source is registered under, so the
// scene hierarchy must use the same spelling.
constexpr const char* kChannels[] = {"Bgm", "Audio", "Talk", "Fight", "SceneAudio"};

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

void SoundManager::Awake() {
    instance = this;
    // Emptied before registering, because Register throws on a name that is still present.
    _audioSourceDict.clear();
    _audioMixerDict.clear();
    if (AudioSource* own = GetComponent<AudioSource>()) {
        Register("Master", own);
    } else {
        // A missing source is only logged: the remaining channels are still registered, and this
        // one stays absent from the table.
        LogMissingSource("Master");
    }
    for (const char* channel : kChannels) AddAudioSource(channel);
}

// A source destroyed after registration counts as missing as well, because its handle then gives
// null.
AudioSource* SoundManager::GetAudioSource(const std::string& name) const {
    const auto found = _audioSourceDict.find(name);
    AudioSource* source = found == _audioSourceDict.end() ? nullptr : found->second.TryGet();
    if (!source) LogMissingSource(name);
    return source;
}

std::shared_ptr<AudioMixer> SoundManager::GetAudioMixer(const std::string& name) const {
    const auto found = _audioMixerDict.find(name);
    if (found != _audioMixerDict.end()) return found->second;
    Log::Error("找不到名字为" + name + "的AudioMixer");
    return nullptr;
}

// A missing child and a child without a source are treated alike: logged, with nothing registered.
// A name already in use throws from Register.
void SoundManager::AddAudioSource(const std::string& name) {
    tessary::Transform* child = transform()->Find(name);
    AudioSource* source = child ? child->GetComponent<AudioSource>() : nullptr;
    if (!source) {
        LogMissingSource(name);
        return;
    }
    Register(name, source);
}

// The asset is loaded first, so an unknown path is logged and never takes the name.
void SoundManager::AddAudioMixer(const std::string& name, const std::string& path) {
    auto mixer = ResourceManagerHelper::GetAudioMixer(AssetType::Sound, path);
    if (!mixer) {
        Log::Error("找不到路径为" + path + "的AudioMixer");
        return;
    }
    // emplace does not replace an entry, so the first mixer keeps the name when this throws.
    if (!_audioMixerDict.emplace(name, std::move(mixer)).second) {
        throw std::runtime_error("an audio mixer named '" + name + "' is registered already");
    }
}

// A missing mixer ends the call after GetAudioMixer has logged it; the source is then not looked
// up.
void SoundManager::SetAudioMixerGroup(const std::string& name) {
    const auto mixer = GetAudioMixer(name);
    if (!mixer) return;
    const auto groups = mixer->FindMatchingGroups("Master");
    AudioSource* source = GetAudioSource(name);
    if (source && !groups.empty()) {
        // When several groups match, the first one is used.
        source->SetOutputAudioMixerGroup(groups.front());
        return;
    }
    // Reached when the source is missing or no group matched. With a source but no groups it logs
    // "isSourceNil = False, isGroupNil = False,isGroupEmpty = True".
    Log::ErrorF("isSourceNil = {0}, isGroupNil = {1},isGroupEmpty = {2}", TrueFalse(source == nullptr),
                TrueFalse(false), TrueFalse(groups.empty()));
}

// Loops the clip on the "Bgm" channel. When the clip is not found, the channel keeps its current
// clip and loop setting, and only the volume changes.
void SoundManager::PlayPatchBgm(const std::string& name) {
    AudioSource* bgm = GetAudioSource("Bgm");
    if (!bgm) return;
    auto clip = ResourceManagerHelper::GetAudioClip(AssetType::Sound, name);
    if (clip) {
        bgm->SetClip(std::move(clip));
        bgm->SetLoop(true);
        bgm->Play();
    }
    bgm->SetVolume(0.5f);
}

// The source is stored as a handle, so the table does not keep it alive. On a duplicate name the
// first entry stays.
void SoundManager::Register(const std::string& name, AudioSource* source) {
    if (!_audioSourceDict.emplace(name, source).second) {
        throw std::runtime_error("a sound channel named '" + name + "' is registered already");
    }
}

void SoundManager::LogMissingSource(const std::string& name) {
    Log::Error("找不到名字为" + name + "的AudioSource");
}

// ---- reflection
void SoundManager::Reflect(tessary::ClassBuilder<SoundManager>& c) {
    c.Doc("The game's named sound channels and audio mixers.");
    c.StaticField("instance", &SoundManager::instance).Doc("the component created last");
    c.StaticMethod("Instance", &SoundManager::Instance);
    c.Field("_audioSourceDict", &SoundManager::_audioSourceDict, tessary::kUsageScript)
        .Doc("channel name -> sound source");
    c.Field("_audioMixerDict", &SoundManager::_audioMixerDict, tessary::kUsageScript)
        .Doc("mixer name -> audio mixer");
    c.Method("GetAudioSource", &SoundManager::GetAudioSource).Args({"name"});
    c.Method("GetAudioMixer", &SoundManager::GetAudioMixer).Args({"name"});
    c.Method("AddAudioSource", &SoundManager::AddAudioSource).Args({"name"});
    c.Method("AddAudioMixer", &SoundManager::AddAudioMixer).Args({"name", "path"});
    c.Method("SetAudioMixerGroup", &SoundManager::SetAudioMixerGroup).Args({"name"});
    c.Method("PlayPatchBgm", &SoundManager::PlayPatchBgm).Args({"name"});
}

}  // namespace tessary
