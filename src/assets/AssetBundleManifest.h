#pragma once
// AssetBundleManifest: the bundle-name manifest ResourcesManager works from. Every content folder that
// holds files is one bundle, named from its path below "Assets/" by MakeBundleName; the manifest lists
// each bundle's assets and the bundles it depends on (the folders its JSON assets refer into).
//
//   Assets/Build/UI/Bag/Bag.prefab  ->  bundle "build_ui_bag.vexa3d" (folder "Assets/Build/UI/Bag")
//
// tessary-pack writes it as the data asset "Assets/StreamingAssets/AssetBundleManifest.asset" (see
// docs/content.md, "Bundle-name manifest"):
//
//   {"$type": "AssetBundleManifest", "formatVersion": 1, "bundles": [
//     {"name": "build_ui_bag.vexa3d", "folder": "Build/UI/Bag",
//      "assets": [{"file": "Bag.prefab", "type": "template"}],
//      "dependencies": ["build_builddepend_texturecommon.vexa3d"]}]}
//
// Folders are written below "Assets/" and assets by file name, so the content build does not read the
// manifest's texts as references to the assets it lists; in memory they are full addresses.
//
// A bundle name with a "." before its extension has a variant ("icons.hd.vexa3d": base "icons",
// variant "hd"). FromJson refuses a document with unknown, duplicate, self or circular dependencies,
// invalid addresses or names, or more than the limits below.
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessary {

// "Build/UI/Bag" -> "build_ui_bag" + extName: ASCII letters lowered, every "/" a "_", the extension
// appended unless the name already ends with it.
std::string MakeBundleName(std::string_view path, std::string_view extName);

struct BundleManifestAsset {
    std::string address;
    std::string type;
};

struct BundleManifestEntry {
    std::string name;
    std::string folder;  // "Assets/Build/UI/Bag"
    std::vector<BundleManifestAsset> assets;
    std::vector<std::string> dependencies;
};

class AssetBundleManifest {
public:
    static constexpr const char* kRecordType = "AssetBundleManifest";
    static constexpr int kFormatVersion = 1;
    static constexpr std::size_t kMaxBundles = 65536;
    static constexpr std::size_t kMaxAssets = 1u << 20;

    // Null with `error` naming the first problem.
    static std::shared_ptr<AssetBundleManifest> FromJson(const nlohmann::json& document, std::string& error);
    // Checks and indexes bundles filled in code; false with `error` as FromJson.
    bool Finalize(std::string& error);
    nlohmann::json ToJson() const;

    const BundleManifestEntry* Find(std::string_view name) const;
    std::vector<std::string> GetAllAssetBundles() const;
    // Bundles whose name has a variant (see above).
    std::vector<std::string> GetAllAssetBundlesWithVariant() const;
    // The bundles `name` depends on directly (their own dependencies are theirs to load).
    std::vector<std::string> GetAllDependencies(std::string_view name) const;

    // The name split into base and variant at the first "." before `extName` ("" when none).
    static void SplitVariant(std::string_view name, std::string_view extName, std::string& base,
                             std::string& variant);

    std::vector<BundleManifestEntry> bundles;  // sorted by name

private:
    std::unordered_map<std::string, std::size_t> byName_;
};

// Registers the "AssetBundleManifest" data record type with the asset type registry.
void RegisterAssetBundleManifestRecord();

}  // namespace tessary
