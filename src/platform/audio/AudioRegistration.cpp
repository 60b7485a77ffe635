/*
 * Describes the audio types to the reflection registry and teaches an asset type registry to turn
 * ".mixer" payloads into AudioMixer objects. RegisterAudioClasses is the usual entry: it registers
 * the scene classes, then one describing function per audio class, then the decoder. Loading a
 * mixer later goes through DecodeMixer, which parses the text and leaves building the object to
 * AudioMixer::FromJson.
 */
#include "platform/audio/AudioRegistration.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {
namespace {

// "Assets/Build/Sound/Bgm.mixer" -> "Bgm".
std::string StemOf(const std::string& address) {
    const std::size_t slash = address.find_last_of('/');
    std::string file = slash == std::string::npos ? address : address.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // The dot > 0 test keeps a name that is only an extension: "Sound/.mixer" gives ".mixer", not
    // an empty stem. Only the last extension goes, so "a.b.mixer" gives "a.b".
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

// Reports failure by filling `error` and returning null. The stem is passed on as the mixer's
// fallback name and the full address for use in messages.
std::shared_ptr<AssetObject> DecodeMixer(std::string& payload, const std::string& address,
                                         std::string& error) {
    nlohmann::json document;
    try {
        // parse throws on malformed text; catching the library's base exception here turns that
        // into a load error.
        document = nlohmann::json::parse(payload);
    } catch (const nlohmann::json::exception& e) {
        error = address + " is not valid JSON: " + e.what();
        return nullptr;
    }
    return AudioMixer::FromJson(document, StemOf(address), address, error);
}

void ReflectAudioClip(ClassBuilder<AudioClipAsset>& c) {
    c.Doc("An Ogg Vorbis clip's facts.");
    c.Property("name", &AudioClipAsset::Name).Doc("file name without folder and extension");
    c.Property("length", &AudioClipAsset::Length).Doc("seconds");
    c.Property("channels", &AudioClipAsset::Channels);
    c.Property("frequency", &AudioClipAsset::Frequency);
    // The lambda converts the sample count to a fixed 64-bit type; the unary plus turns it into a
    // plain function pointer.
    c.Property(
        "samples", +[](const AudioClipAsset& clip) { return static_cast<std::int64_t>(clip.Samples()); });
}

void ReflectMixerGroup(ClassBuilder<AudioMixerGroup>& c) {
    c.Doc("A group of an audio mixer: where sound sources route their output.");
    c.Property("name", &AudioMixerGroup::name);
    c.Property("path", &AudioMixerGroup::path).Doc("names from the mixer's root, joined by '/'");
    c.Property("audioMixer", &AudioMixerGroup::audioMixer);
}

void ReflectMixer(ClassBuilder<AudioMixer>& c) {
    c.Doc("An audio mixer: a tree of groups rooted at \"Master\".");
    c.Property("name", &AudioMixer::name);
    c.Property("masterGroup", &AudioMixer::masterGroup);
    c.Method(
         "FindMatchingGroups", +[](const AudioMixer& mixer,
                                   const std::string& subPath) { return mixer.FindMatchingGroups(subPath); })
        .Args({"subPath"})
        .Doc("groups whose path holds the sub-path's names as a consecutive run, parents first");
}

}  // namespace

void RegisterAudioMixerAssetType(AssetTypeRegistry& registry) {
    registry.RegisterDecoder("mixer", &DecodeMixer);
}

void RegisterAudioClasses() {
    static bool registered = false;
    if (registered) return;
    // Set before the work below, so a nested call made during registration returns at once instead
    // of registering twice.
    registered = true;
    RegisterSceneClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<AudioClipAsset>("AudioClip", &ReflectAudioClip);
    r.Register<AudioMixer>("AudioMixer", &ReflectMixer);
    r.Register<AudioMixerGroup>("AudioMixerGroup", &ReflectMixerGroup);
    RegisterComponent<AudioSource>();
    RegisterAudioMixerAssetType(AssetTypeRegistry::Default());
}

}  // namespace tessary
