#pragma once
// AudioMixer and AudioMixerGroup: a mixer asset's routing tree, as state records (nothing is mixed).
//
// A mixer owns a tree of groups whose root is conventionally named "Master". A group's path is the
// names from the root down to it joined by '/':
//
//   Master                path "Master"
//   ├─ Bgm                path "Master/Bgm"
//   │  └─ Loud            path "Master/Bgm/Loud"
//   └─ Effects            path "Master/Effects"
//
// FindMatchingGroups(subPath) answers the groups whose path contains the sub-path's names as a run
// of whole, consecutive names, in depth-first order (a parent before its children, children in the
// order they were added). So "Master" matches every group above, "Bgm" and "Master/Bgm" match
// Master/Bgm and Master/Bgm/Loud, "Bgm/Loud" matches only the latter, and "gm" or "Master/Loud"
// match nothing. An empty sub-path matches every group. Matching is case-sensitive.
//
// Groups are handed out as std::shared_ptr that share the mixer's ownership: a group a sound source
// routes into keeps its whole mixer alive. Mixers are therefore always created through Create (or
// the "mixer" asset decoder, see AudioRegistration.h).
//
// The ".mixer" file (JSON):
//   { "name": "Bgm",                                   optional; default: the file's stem
//     "root": { "name": "Master",                      optional; default: a lone "Master"
//               "children": [ { "name": "Loud" }, { "name": "Soft", "children": [ ... ] } ] } }
// Group names are non-empty, without '/', at most 256 bytes and unique among their siblings; a tree
// holds at most 4096 groups, at most 32 levels deep.
//
// Main thread only.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assetpkg/AssetObject.h"

namespace tessary {

class AudioMixer;

class AudioMixerGroup {
public:
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& name() const { return name_; }
    // "Master/Bgm": the names from the root down to this group.
    const std::string& path() const { return path_; }
    // The mixer that owns this group.
    std::shared_ptr<AudioMixer> audioMixer() const;
    AudioMixerGroup* parent() const { return parent_; }
    const std::vector<AudioMixerGroup*>& children() const { return children_; }

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer* mixer, AudioMixerGroup* parent, std::string name);

    AudioMixer* mixer_;  // outlives the group: the group's shared_ptr owns the mixer
    AudioMixerGroup* parent_;
    int depth_;  // the root is 1
    std::string name_;
    std::string path_;
    std::vector<AudioMixerGroup*> children_;
};

class AudioMixer : public AssetObject {
public:
    static constexpr std::size_t kMaxGroups = 4096;
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxNameBytes = 256;

    // A mixer whose only group is the root `rootName`. Throws std::invalid_argument for an invalid
    // root name.
    static std::shared_ptr<AudioMixer> Create(std::string name, const std::string& rootName = "Master");
    // A mixer from a ".mixer" document; null with `error` (naming `label`) when it is not valid.
    // Without "name" the mixer is named `defaultName`.
    static std::shared_ptr<AudioMixer> FromJson(const nlohmann::json& document,
                                                const std::string& defaultName, const std::string& label,
                                                std::string& error);

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The root group (never null).
    std::shared_ptr<AudioMixerGroup> masterGroup() const { return Share(root_); }
    std::size_t groupCount() const { return groups_.size(); }

    // Adds a child named `name` under `parent` (a group of this mixer) and returns it. Throws
    // std::invalid_argument when the parent belongs to another mixer, the name is invalid or taken
    // among the parent's children, or a size limit would be passed.
    std::shared_ptr<AudioMixerGroup> AddGroup(const AudioMixerGroup& parent, std::string name);

    // See the file comment.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;

private:
    friend class AudioMixerGroup;
    explicit AudioMixer(std::string name) : name_(std::move(name)) {}
    std::shared_ptr<AudioMixer> Self() const;
    std::shared_ptr<AudioMixerGroup> Share(AudioMixerGroup* group) const;
    AudioMixerGroup* NewGroup(AudioMixerGroup* parent, std::string name);

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;  // in creation order; groups_[0] is the root
    AudioMixerGroup* root_ = nullptr;
};

}  // namespace tessary
