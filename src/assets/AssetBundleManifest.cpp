/*
 * Converts the bundle list between JSON and memory and answers name queries on it. FromJson checks
 * the document's shape and fills the entries; Finalize then sorts them, checks their contents and
 * relations, and builds the name index. Find and the dependency query rely on that index, so a
 * manifest filled by hand needs Finalize first, and again after any change to its bundles. ToJson
 * reverses the path mapping of FromJson. The registration at the end lets the asset type registry
 * decode such records through FromJson.
 */
#include "assets/AssetBundleManifest.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxNameBytes = 1024;

// Rejects empty and overlong names, control characters, path separators and colons. The unsigned
// char matters: where char is signed, UTF-8 bytes above 0x7F would be negative and fail the 0x20
// test.
bool IsValidBundleName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

// Returns a pointer into the object, valid only while that object lives unchanged; null means the
// key is absent.
const json* Member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The type is tested first because get would throw on a value that is not a string. On failure the
// output is left untouched.
bool ReadText(const json& object, const char* key, std::string& out) {
    const json* value = Member(object, key);
    if (!value || !value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}

}  // namespace

// "UI/Main" with ".ab" becomes "ui_main.ab", and a path already ending in ".ab" gets no second
// one. Only ASCII capitals are lowered, and the extension is appended as given.
std::string MakeBundleName(std::string_view path, std::string_view extName) {
    std::string name;
    name.reserve(path.size() + extName.size());
    for (char c : path) {
        if (c == '/') {
            name.push_back('_');
        } else if (c >= 'A' && c <= 'Z') {
            name.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            name.push_back(c);
        }
    }
    if (!std::string_view(name).ends_with(extName)) name.append(extName);
    return name;
}

// "ui_main.hd.ab" with extension ".ab" splits into "ui_main" and "hd". The cut is at the first
// dot, so "a.b.c.ab" gives "a" and "b.c"; without a dot the variant is empty.
void AssetBundleManifest::SplitVariant(std::string_view name, std::string_view extName, std::string& base,
                                       std::string& variant) {
    std::string_view stem = name;
    if (!extName.empty() && stem.ends_with(extName)) stem.remove_suffix(extName.size());
    const std::size_t dot = stem.find('.');
    base = std::string(stem.substr(0, dot));
    variant = dot == std::string_view::npos ? std::string() : std::string(stem.substr(dot + 1));
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(const json& document, std::string& error) {
    if (!document.is_object()) {
        error = "the bundle manifest is not a JSON object";
        return nullptr;
    }
    const json* version = Member(document, "formatVersion");
    // Only an integer passes: 1.0 or "1" is refused like a missing version.
    if (!version || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion) {
        error = "the bundle manifest's formatVersion is not 1";
        return nullptr;
    }
    const json* list = Member(document, "bundles");
    if (!list || !list->is_array()) {
        error = "the bundle manifest has no \"bundles\" array";
        return nullptr;
    }
    if (list->size() > kMaxBundles) {
        error = "the bundle manifest lists more than " + std::to_string(kMaxBundles) + " bundles";
        return nullptr;
    }
    auto manifest = std::make_shared<AssetBundleManifest>();
    std::size_t assetCount = 0;
    for (const json& item : *list) {
        BundleManifestEntry entry;
        // Members are read only from an object; for any other item both pointers stay null and the
        // check below rejects it.
        const json* assets = item.is_object() ? Member(item, "assets") : nullptr;
        const json* dependencies = item.is_object() ? Member(item, "dependencies") : nullptr;
        std::string folder;
        if (!item.is_object() || !ReadText(item, "name", entry.name) || !ReadText(item, "folder", folder) ||
            !assets || !assets->is_array() || (dependencies && !dependencies->is_array())) {
            // Entries are appended one by one, so the number already stored is the zero-based
            // position of the failing one.
            error = "bundle manifest entry " + std::to_string(manifest->bundles.size()) +
                    " needs \"name\", \"folder\" and \"assets\" (and \"dependencies\" as an array)";
            return nullptr;
        }
        // The document stores folders relative to "Assets/": "ui/main" becomes "Assets/ui/main".
        entry.folder = "Assets/" + folder;
        // The total runs across all bundles and is tested before this bundle's assets are copied,
        // so the limit also bounds the work done.
        assetCount += assets->size();
        if (assetCount > kMaxAssets) {
            error = "the bundle manifest lists more than " + std::to_string(kMaxAssets) + " assets";
            return nullptr;
        }
        for (const json& asset : *assets) {
            BundleManifestAsset a;
            std::string file;
            if (!asset.is_object() || !ReadText(asset, "file", file) || !ReadText(asset, "type", a.type) ||
                !IsSafeFileName(file)) {
                error = "bundle " + entry.name + ": an asset needs a \"file\" name and a \"type\"";
                return nullptr;
            }
            a.address = entry.folder + "/" + file;
            entry.assets.push_back(std::move(a));
        }
        if (dependencies) {
            for (const json& dep : *dependencies) {
                if (!dep.is_string()) {
                    error = "bundle " + entry.name + ": dependencies must be bundle names";
                    return nullptr;
                }
                entry.dependencies.push_back(dep.get<std::string>());
            }
        }
        manifest->bundles.push_back(std::move(entry));
    }
    // The entries are still unsorted and unindexed here; a manifest that fails these checks is
    // never handed out.
    if (!manifest->Finalize(error)) return nullptr;
    return manifest;
}

// Sorting must come first, because the index stores positions in the vector. On failure the index
// may be only partly filled.
bool AssetBundleManifest::Finalize(std::string& error) {
    std::sort(bundles.begin(), bundles.end(),
              [](const BundleManifestEntry& a, const BundleManifestEntry& b) { return a.name < b.name; });
    byName_.clear();
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        const BundleManifestEntry& entry = bundles[i];
        if (!IsValidBundleName(entry.name)) {
            error = "invalid bundle name '" + entry.name + "' in the bundle manifest";
            return false;
        }
        if (!IsValidAddress(entry.folder)) {
            error = "bundle " + entry.name + ": invalid folder '" + entry.folder + "'";
            return false;
        }
        for (const auto& asset : entry.assets) {
            // An asset must lie directly in its bundle's folder: for "Assets/ui",
            // "Assets/ui/a.png" passes and "Assets/ui/sub/a.png" does not. ToJson depends on this
            // when it cuts the folder off.
            if (!IsValidAddress(asset.address) || !IsValidTypeName(asset.type) ||
                !asset.address.starts_with(entry.folder + "/") ||
                asset.address.find('/', entry.folder.size() + 1) != std::string::npos) {
                error =
                    "bundle " + entry.name + ": invalid asset '" + asset.address + "' (" + asset.type + ")";
                return false;
            }
        }
        // emplace refuses a key that is already present, which is how a repeated name shows up.
        if (!byName_.emplace(entry.name, i).second) {
            error = "bundle " + entry.name + " is listed twice in the bundle manifest";
            return false;
        }
    }
    // This needs a pass of its own: a dependency may sort after the bundle naming it, so the index
    // has to be complete.
    for (const auto& entry : bundles) {
        std::set<std::string> seen;
        for (const auto& dep : entry.dependencies) {
            if (dep == entry.name || !byName_.count(dep) || !seen.insert(dep).second) {
                error = "bundle " + entry.name + " has an unknown, repeated or self dependency '" + dep + "'";
                return false;
            }
        }
    }
    // Dependencies are loaded recursively: a cycle would never end. Depth-first colouring.
    std::vector<int> state(bundles.size(), 0);  // 0 new, 1 on the path, 2 done
    // Each element holds a bundle and the position of its next dependency to visit. The explicit
    // stack keeps long dependency chains off the call stack.
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    for (std::size_t start = 0; start < bundles.size(); ++start) {
        // Bundles finished in an earlier walk are skipped, so shared dependencies are walked only
        // once.
        if (state[start] != 0) continue;
        stack.push_back({start, 0});
        state[start] = 1;
        while (!stack.empty()) {
            // These references point into the stack and may dangle after a push_back, so the
            // position is advanced before the push and neither is used after it.
            auto& [node, next] = stack.back();
            const auto& deps = bundles[node].dependencies;
            if (next == deps.size()) {
                state[node] = 2;
                stack.pop_back();
                continue;
            }
            const std::size_t dep = byName_.at(deps[next++]);
            // If A needs B and B needs A, the walk marks A, then B, and finds A still on the path.
            // A bundle marked done is no cycle, merely a dependency shared by several others.
            if (state[dep] == 1) {
                error = "the bundle manifest has a dependency cycle through " + bundles[dep].name + " and " +
                        bundles[node].name;
                return false;
            }
            if (state[dep] == 0) {
                state[dep] = 1;
                stack.push_back({dep, 0});
            }
        }
    }
    return true;
}

json AssetBundleManifest::ToJson() const {
    json list = json::array();
    for (const auto& entry : bundles) {
        json assets = json::array();
        // Paths below "Assets/": the content build reads "Assets/..." texts in data assets as references.
        for (const auto& asset : entry.assets) {
            assets.push_back({{"file", asset.address.substr(entry.folder.size() + 1)}, {"type", asset.type}});
        }
        // 7 is the length of "Assets/", which FromJson puts back. The folder must therefore carry
        // that prefix, as it does in a manifest read by FromJson.
        list.push_back({{"name", entry.name},
                        {"folder", entry.folder.substr(7)},
                        {"assets", std::move(assets)},
                        {"dependencies", entry.dependencies}});
    }
    return {{"$type", kRecordType}, {"formatVersion", kFormatVersion}, {"bundles", std::move(list)}};
}

// The pointer refers to an element of the bundle vector, so changing that vector can invalidate
// it. An unknown name gives null.
const BundleManifestEntry* AssetBundleManifest::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : &bundles[it->second];
}

// The names come out in the vector's order, which is sorted once Finalize has run.
std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(bundles.size());
    for (const auto& entry : bundles) names.push_back(entry.name);
    return names;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundlesWithVariant() const {
    std::vector<std::string> names;
    for (const auto& entry : bundles) {
        std::string base, variant;
        // The extension is whatever follows the last '.'; a variant sits before it.
        const std::size_t lastDot = entry.name.rfind('.');
        const std::string_view ext =
            lastDot == std::string::npos ? std::string_view() : std::string_view(entry.name).substr(lastDot);
        // "ui.hd.ab" has the extension ".ab" and the variant "hd", so it is listed; "ui.ab" has
        // nothing left after the base and is not.
        SplitVariant(entry.name, ext, base, variant);
        if (!variant.empty()) names.push_back(entry.name);
    }
    return names;
}

// Returns the dependencies as listed in the entry, without following them further. An unknown
// bundle gives the same empty list as one without dependencies.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view name) const {
    const BundleManifestEntry* entry = Find(name);
    return entry ? entry->dependencies : std::vector<std::string>();
}

void RegisterAssetBundleManifestRecord() {
    AssetTypeRegistry::Default().RegisterDataRecordType(
        AssetBundleManifest::kRecordType, [](const json& record, std::string& error) -> std::any {
            auto manifest = AssetBundleManifest::FromJson(record, error);
            if (!manifest) return {};
            // std::any is read back by exact type, so readers must ask for this shared_ptr type. A
            // failed parse returns an empty any with the error set.
            return std::shared_ptr<AssetBundleManifest>(std::move(manifest));
        });
}

}  // namespace tessary
