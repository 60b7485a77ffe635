/*
 * Derives a bundle manifest from the planned content and adds it to the same plan. Run checks the
 * settings, then BuildManifest makes two passes: the first groups assets by folder and fills
 * lookup maps, the second searches JSON assets for strings that name other assets and turns them
 * into folder dependencies. Finalize decides whether the result is accepted, and the plan is
 * changed only after that.
 */
#include "assets/BundleManifestStep.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

using nlohmann::json;

// 64 << 20 is 67,108,864 bytes, the cap for one source file read in the second pass. Generated
// assets are already in memory and do not pass through it.
constexpr uint64_t kMaxJsonAsset = 64ull << 20;

// Types whose content is parsed for references. An asset of another type is still listed in its
// bundle but adds no dependencies.
bool IsJsonType(const std::string& type) {
    static const std::set<std::string> kJson = {"template", "data",  "material",      "mesh",
                                                "animclip", "mixer", "shadervariants"};
    return kJson.count(type) != 0;
}

// "Assets/UI/Main.prefab" gives "Assets/UI"; an address without a slash gives an empty text.
std::string FolderOf(const std::string& address) {
    const std::size_t slash = address.rfind('/');
    return slash == std::string::npos ? std::string() : address.substr(0, slash);
}

// Walks arrays and objects depth first. Iterating a JSON object yields its values, so an address
// used as a key is not collected.
void CollectStrings(const json& value, std::vector<std::string>& out) {
    if (value.is_string()) {
        out.push_back(value.get<std::string>());
    } else if (value.is_structured()) {
        for (const auto& item : value) CollectStrings(item, out);
    }
}

// A missing key succeeds and leaves `value` alone, which is how the caller's default survives. A
// key that is present must hold a non-empty text.
bool ReadSetting(const json& settings, const char* key, std::string& value, std::string& error) {
    if (!settings.is_object() || !settings.contains(key)) return true;
    if (!settings[key].is_string() || settings[key].get<std::string>().empty()) {
        error = std::string("\"") + key + "\" must be a non-empty text";
        return false;
    }
    value = settings[key].get<std::string>();
    return true;
}

}  // namespace

bool BundleManifestStep::BuildManifest(const ContentPlan& plan, const std::string& extName,
                                       const std::string& assetDir, AssetBundleManifest& manifest,
                                       std::string& error) {
    const std::string manifestFolder = "Assets/" + assetDir;
    std::map<std::string, BundleManifestEntry> byFolder;
    std::map<std::string, std::string> folderOfAddress;
    std::map<std::string, std::vector<std::string>> foldersOfStem;
    std::map<std::string, std::string> folderOfName;
    for (const auto& bundle : plan.bundles) {
        for (const auto& asset : bundle.assets) {
            const std::string folder = FolderOf(asset.address);
            // Files directly in "Assets" have no path left to name a bundle from. The manifest
            // folder is matched exactly, so its subfolders still become bundles.
            if (folder == "Assets" || folder == manifestFolder) continue;
            BundleManifestEntry& entry = byFolder[folder];
            // An empty name marks an entry that operator[] has just created, so the name is built
            // and checked for a clash at the folder's first asset.
            if (entry.name.empty()) {
                entry.folder = folder;
                // Skips the 7 characters of "Assets/": "Assets/UI/Icons" passes on "UI/Icons".
                entry.name = MakeBundleName(std::string_view(folder).substr(7), extName);
                auto [known, fresh] = folderOfName.emplace(entry.name, folder);
                if (!fresh) {
                    error = "folders " + known->second + " and " + folder + " would both become bundle " +
                            entry.name;
                    return false;
                }
            }
            entry.assets.push_back({asset.address, asset.type});
            folderOfAddress[asset.address] = folder;
            // One folder is added per asset, not per distinct folder. With "a.png" and "a.prefab"
            // side by side the stem has two entries, so a reference without extension counts as
            // ambiguous and is ignored.
            foldersOfStem[std::string(AddressStem(asset.address))].push_back(folder);
        }
    }
    // Needs the finished maps of the first pass, because an asset may refer to a folder that comes
    // later in the plan.
    for (const auto& bundle : plan.bundles) {
        for (const auto& asset : bundle.assets) {
            auto self = folderOfAddress.find(asset.address);
            if (self == folderOfAddress.end() || !IsJsonType(asset.type)) continue;
            std::string text;
            if (asset.isGenerated) {
                text.assign(asset.generated.begin(), asset.generated.end());
            } else if (!ReadFileCapped(asset.sourcePath, kMaxJsonAsset, text, error)) {
                return false;
            }
            const json document = json::parse(text, nullptr, false);
            if (document.is_discarded()) continue;  // the content build reports it
            std::vector<std::string> strings;
            CollectStrings(document, strings);
            BundleManifestEntry& entry = byFolder.at(self->second);
            for (const std::string& s : strings) {
                std::string target;
                // A full address wins over a stem. Strings that match neither are taken as
                // ordinary text and skipped without an error.
                if (auto a = folderOfAddress.find(s); a != folderOfAddress.end()) {
                    target = a->second;
                } else if (auto st = foldersOfStem.find(s);
                           st != foldersOfStem.end() && st->second.size() == 1) {
                    target = st->second.front();
                } else {
                    continue;
                }
                if (target == self->second) continue;
                const std::string& dependency = byFolder.at(target).name;
                if (std::find(entry.dependencies.begin(), entry.dependencies.end(), dependency) ==
                    entry.dependencies.end())
                    entry.dependencies.push_back(dependency);
            }
        }
    }
    // The ordered map and the sort make the order of bundles and dependencies independent of the
    // plan's order; assets within a bundle are added in plan order.
    manifest.bundles.clear();
    for (auto& [folder, entry] : byFolder) {
        std::sort(entry.dependencies.begin(), entry.dependencies.end());
        manifest.bundles.push_back(std::move(entry));
    }
    return manifest.Finalize(error);
}

bool BundleManifestStep::Run(PackContext& context, std::string& error) {
    const json& settings = context.Extension(kName);
    if (settings.is_null()) return true;
    if (!settings.is_object()) {
        error = "the \"bundleManifest\" settings must be an object";
        return false;
    }
    std::string bundle = "bundlemanifest", extName = ".vexa3d", assetDir = "StreamingAssets";
    if (!ReadSetting(settings, "bundle", bundle, error) ||
        !ReadSetting(settings, "extName", extName, error) ||
        !ReadSetting(settings, "assetDir", assetDir, error)) {
        return false;
    }
    // The name becomes a single segment of the manifest's address and of the folder that
    // BuildManifest leaves out, so a nested path is refused.
    if (!IsSafeFileName(assetDir)) {
        error = "\"assetDir\" must be one folder name";
        return false;
    }
    std::vector<std::string> tags = {"Base"};
    if (settings.contains("tags")) {
        const json& list = settings["tags"];
        // A configured list replaces the default "Base" instead of extending it; an empty array
        // leaves no tags.
        tags.clear();
        if (!list.is_array()) {
            error = "\"tags\" must be an array of texts";
            return false;
        }
        for (const json& tag : list) {
            if (!tag.is_string() || !IsValidTag(tag.get<std::string>())) {
                error = "\"tags\" must be an array of valid tags";
                return false;
            }
            tags.push_back(tag.get<std::string>());
        }
    }
    AssetBundleManifest manifest;
    if (!BuildManifest(context.plan, extName, assetDir, manifest, error)) return false;
    const std::string text = manifest.ToJson().dump(1, '\t');
    // Added after the manifest was built from the plan, so the manifest does not list itself.
    return context.plan.AddGeneratedAsset(bundle, tags,
                                          "Assets/" + assetDir + "/" + "AssetBundleManifest.asset", "data",
                                          std::vector<uint8_t>(text.begin(), text.end()), error);
}

}  // namespace tessary
