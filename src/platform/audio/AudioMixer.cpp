/*
 * Builds and searches a tree of named groups owned by one mixer. Create makes the mixer with its
 * root, AddGroup checks and attaches further groups, and FromJson drives both from a document,
 * turning their exceptions into error texts. The mixer owns its groups in a flat list, while
 * parent and child links are plain pointers into it. Groups are handed out as shared pointers that
 * hold the mixer itself, so the tree stays alive while a caller keeps any of them.
 */
#include "platform/audio/AudioMixer.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tessary {

namespace {

// Why `name` cannot name a group, or empty when it can.
std::string NameProblem(const std::string& name) {
    if (name.empty()) return "a group name must not be empty";
    // The limit counts bytes, not characters, and the message quotes just the first 32 bytes of
    // the name.
    if (name.size() > AudioMixer::kMaxNameBytes)
        return "group name '" + name.substr(0, 32) + "...' is too long";
    // '/' separates names in a path, so a group called "a/b" could not be told apart from "b"
    // under "a".
    if (name.find('/') != std::string::npos) return "group name '" + name + "' must not contain '/'";
    return {};
}

// The views point into `path`, which must outlive them. Empty pieces are kept: "a/" gives "a" and
// "", and an empty path gives one empty name.
std::vector<std::string_view> SplitNames(std::string_view path) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        names.push_back(
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return names;
        start = slash + 1;
    }
}

// True when `needle` appears in `names` as a run of consecutive entries.
bool ContainsRun(const std::vector<std::string_view>& names, const std::vector<std::string_view>& needle) {
    if (needle.size() > names.size()) return false;
    // For Master, Bgm, Loud and the needle Bgm, Loud, i = 0 fails on the first name and i = 1
    // matches both. Adding on the left side of the test avoids subtracting unsigned sizes.
    for (std::size_t i = 0; i + needle.size() <= names.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && names[i + k] == needle[k]) ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

bool ReadChildren(AudioMixer& mixer, const AudioMixerGroup& parent, const nlohmann::json& node,
                  const std::string& where, std::string& error);

// Checks only that a text is there; whether it can name a group is decided later by NameProblem.
bool ReadName(const nlohmann::json& node, const std::string& where, std::string& name, std::string& error) {
    auto it = node.find("name");
    if (it == node.end()) {
        error = where + ": a group needs a \"name\"";
        return false;
    }
    if (!it->is_string()) {
        error = where + ": \"name\" must be a text";
        return false;
    }
    name = it->get<std::string>();
    return true;
}

// Each group is added before its own children are read, so AddGroup's depth limit also ends this
// recursion. Groups added before a failure stay in the mixer; FromJson then drops it whole.
bool ReadChildren(AudioMixer& mixer, const AudioMixerGroup& parent, const nlohmann::json& node,
                  const std::string& where, std::string& error) {
    auto children = node.find("children");
    if (children == node.end()) return true;
    if (!children->is_array()) {
        error = where + ": \"children\" must be an array";
        return false;
    }
    for (std::size_t i = 0; i < children->size(); ++i) {
        const nlohmann::json& child = (*children)[i];
        // Positions build up while descending, giving for example "root/children[0]/children[2]"
        // after the label.
        const std::string at = where + "/children[" + std::to_string(i) + "]";
        if (!child.is_object()) {
            error = at + " must be an object";
            return false;
        }
        std::string name;
        if (!ReadName(child, at, name, error)) return false;
        std::shared_ptr<AudioMixerGroup> group;
        try {
            group = mixer.AddGroup(parent, std::move(name));
        } catch (const std::invalid_argument& e) {
            error = at + ": " + e.what();
            return false;
        }
        if (!ReadChildren(mixer, *group, child, at, error)) return false;
    }
    return true;
}

}  // namespace

AudioMixerGroup::AudioMixerGroup(AudioMixer* mixer, AudioMixerGroup* parent, std::string name)
    : mixer_(mixer), parent_(parent), depth_(parent ? parent->depth_ + 1 : 1), name_(std::move(name)) {
    // Reads name_ because the parameter has been moved from. Path and depth are derived once from
    // the parent: "Loud" under "Master/Bgm" (depth 2) gets "Master/Bgm/Loud" and depth 3.
    path_ = parent ? parent->path_ + "/" + name_ : name_;
}

std::shared_ptr<AudioMixer> AudioMixerGroup::audioMixer() const { return mixer_->Self(); }

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, const std::string& rootName) {
    if (const std::string problem = NameProblem(rootName); !problem.empty())
        throw std::invalid_argument(problem);
    // The constructor is private, which rules out std::make_shared. Shared ownership is needed
    // from the start because Self relies on it.
    std::shared_ptr<AudioMixer> mixer(new AudioMixer(std::move(name)));
    mixer->root_ = mixer->NewGroup(nullptr, rootName);
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const nlohmann::json& document,
                                                 const std::string& defaultName, const std::string& label,
                                                 std::string& error) {
    if (!document.is_object()) {
        error = label + ": a mixer must be a JSON object";
        return nullptr;
    }
    std::string name = defaultName;
    if (auto it = document.find("name"); it != document.end()) {
        if (!it->is_string()) {
            error = label + ": \"name\" must be a text";
            return nullptr;
        }
        name = it->get<std::string>();
    }
    std::string rootName = "Master";
    const nlohmann::json* root = nullptr;
    if (auto it = document.find("root"); it != document.end()) {
        if (!it->is_object()) {
            error = label + ": \"root\" must be an object";
            return nullptr;
        }
        root = &*it;
        // Unlike a child, the root may omit its name and then keeps "Master".
        if (root->contains("name") && !ReadName(*root, label + ": root", rootName, error)) return nullptr;
    }
    // Create would throw for the same problem; testing first reports it through `error` instead.
    if (const std::string problem = NameProblem(rootName); !problem.empty()) {
        error = label + ": root: " + problem;
        return nullptr;
    }
    auto mixer = Create(std::move(name), rootName);
    if (root && !ReadChildren(*mixer, *mixer->root_, *root, label + ": root", error)) return nullptr;
    return mixer;
}

// Every check runs before NewGroup, so a throwing call leaves the tree unchanged.
std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const AudioMixerGroup& parent, std::string name) {
    if (parent.mixer_ != this) throw std::invalid_argument("the parent group belongs to another mixer");
    if (const std::string problem = NameProblem(name); !problem.empty()) throw std::invalid_argument(problem);
    for (const AudioMixerGroup* sibling : parent.children_) {
        if (sibling->name_ == name) {
            throw std::invalid_argument("group '" + parent.path_ + "/" + name + "' exists already");
        }
    }
    // A child lies one level below its parent: a parent at depth 31 may still get one at 32, but a
    // parent at 32 may not.
    if (parent.depth_ >= kMaxDepth) {
        throw std::invalid_argument("groups are nested at most " + std::to_string(kMaxDepth) +
                                    " levels deep");
    }
    if (groups_.size() >= kMaxGroups) {
        throw std::invalid_argument("a mixer holds at most " + std::to_string(kMaxGroups) + " groups");
    }
    // The cast is sound because the group was created non-const by this mixer, as the first check
    // established.
    return Share(NewGroup(const_cast<AudioMixerGroup*>(&parent), std::move(name)));
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    const std::vector<std::string_view> needle =
        subPath.empty() ? std::vector<std::string_view>{} : SplitNames(subPath);
    for (std::string_view name : needle) {
        if (name.empty()) return found;  // "a//b", "/a", "a/": no group has an empty name
    }
    // Depth-first, parent before children, children in insertion order.
    std::vector<AudioMixerGroup*> stack{root_};
    while (!stack.empty()) {
        AudioMixerGroup* group = stack.back();
        stack.pop_back();
        if (needle.empty() || ContainsRun(SplitNames(group->path_), needle)) found.push_back(Share(group));
        // Pushed in reverse so that the first child is popped first: Master pushes Effects, then
        // Bgm, and Bgm is visited next.
        for (auto it = group->children_.rbegin(); it != group->children_.rend(); ++it) stack.push_back(*it);
    }
    return found;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::Share(AudioMixerGroup* group) const {
    // Aliasing: the group's pointer owns the mixer.
    return std::shared_ptr<AudioMixerGroup>(Self(), group);
}

// shared_from_this yields a pointer to the const base type here, hence the two casts. It throws
// std::bad_weak_ptr if no shared_ptr owns the mixer.
std::shared_ptr<AudioMixer> AudioMixer::Self() const {
    return std::static_pointer_cast<AudioMixer>(std::const_pointer_cast<AssetObject>(shared_from_this()));
}

// Makes no checks of its own; callers validate the name and limits first. Groups are allocated one
// by one, so growth of groups_ does not move them and the raw parent, child and root pointers stay
// valid.
AudioMixerGroup* AudioMixer::NewGroup(AudioMixerGroup* parent, std::string name) {
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, parent, std::move(name))));
    AudioMixerGroup* group = groups_.back().get();
    if (parent) parent->children_.push_back(group);
    return group;
}

}  // namespace tessary
