/*
 * Walks the Assets folder of a source tree, gives every accepted file a bundle and an asset type,
 * and turns the resulting plan into a manifest. Plan has to run first. Pack steps may then add
 * generated assets or remove replaced ones, and ToManifest converts the bundle names into numeric
 * indexes. Bundles are kept sorted by name and their assets by address, so the result does not
 * depend on the order in which the file system lists files. Failures come back as false or null
 * with a text in `error`.
 */
#include "platform/assetpkg/pack/ContentPlanner.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/assetpkg/PackageManifest.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

namespace fs = std::filesystem;

// A bundle name made from a path: safe characters kept, the rest become '_'.
std::string NamePart(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // Different texts can give the same result: "a b" and "a_b" both become "a_b". Plan
        // detects such clashes through bundleOrigin.
        out.push_back(std::isalnum(c) || c == '-' || c == '_' || c == '.' ? static_cast<char>(c) : '_');
    }
    return out;
}

// Patterns see the bare file name, not its path, so they cannot select by folder. Plan asks this
// for regular files only; a folder whose name matches a pattern is still entered.
bool Excluded(const PackConfig& config, const std::string& fileName) {
    for (const auto& pattern : config.exclude) {
        if (::fnmatch(pattern.c_str(), fileName.c_str(), 0) == 0) return true;
    }
    return false;
}

// Sorting moves elements, so a pointer obtained earlier from FindBundle or FindAsset may refer to
// a different entry afterwards.
void SortPlan(ContentPlan& plan) {
    std::sort(plan.bundles.begin(), plan.bundles.end(),
              [](const PlannedBundle& a, const PlannedBundle& b) { return a.name < b.name; });
    for (auto& bundle : plan.bundles) {
        std::sort(bundle.assets.begin(), bundle.assets.end(),
                  [](const PlannedAsset& a, const PlannedAsset& b) { return a.address < b.address; });
    }
}

}  // namespace

// The pointer leads into the `bundles` vector and must not be kept across calls that add, remove
// or sort bundles.
PlannedBundle* ContentPlan::FindBundle(const std::string& name) {
    for (auto& bundle : bundles) {
        if (bundle.name == name) return &bundle;
    }
    return nullptr;
}

const PlannedAsset* ContentPlan::FindAsset(const std::string& address) const {
    for (const auto& bundle : bundles) {
        for (const auto& asset : bundle.assets) {
            if (asset.address == address) return &asset;
        }
    }
    return nullptr;
}

bool ContentPlan::AddGeneratedAsset(const std::string& bundleName, const std::vector<std::string>& tags,
                                    const std::string& address, const std::string& type,
                                    std::vector<uint8_t> bytes, std::string& error) {
    if (!IsSafeIdentifier(bundleName) || !IsValidAddress(address) || !IsValidTypeName(type)) {
        error = "generated asset " + address + ": invalid bundle name, address or type";
        return false;
    }
    // The search covers the whole plan, not just the target bundle, because an address must be
    // unique within the package. All checks come before the first change, so a refused asset
    // leaves the plan as it was.
    if (FindAsset(address)) {
        error = "generated asset " + address + " is already in the package";
        return false;
    }
    PlannedBundle* bundle = FindBundle(bundleName);
    if (!bundle) {
        // `tags` matter only here: a bundle that exists already keeps its own tags.
        bundles.push_back(PlannedBundle{bundleName, tags, {}, {}});
        bundle = &bundles.back();
    }
    PlannedAsset asset;
    asset.address = address;
    asset.type = type;
    asset.generated = std::move(bytes);
    asset.isGenerated = true;
    bundle->assets.push_back(std::move(asset));
    SortPlan(*this);
    return true;
}

// Bundles left without assets are dropped too, but the result counts assets only. If another
// bundle still lists a dropped one as a dependency, a later ToManifest fails with "unknown
// bundle".
size_t ContentPlan::RemoveAssetsIf(const std::function<bool(const PlannedAsset&)>& predicate) {
    size_t removed = 0;
    for (auto& bundle : bundles) removed += std::erase_if(bundle.assets, predicate);
    std::erase_if(bundles, [](const PlannedBundle& b) { return b.assets.empty(); });
    return removed;
}

std::shared_ptr<PackageManifest> ContentPlan::ToManifest(const std::string& version,
                                                         std::string& error) const {
    auto manifest = std::make_shared<PackageManifest>();
    manifest->packageName = packageName;
    manifest->packageVersion = version;
    // Indexes are assigned to all bundles before any dependency is resolved, so a bundle may
    // depend on one that sorts after it. With "main" at 0 and "ui" at 1, a dependency of "main" on
    // "ui" becomes dependIDs {1}.
    std::map<std::string, int> ids;
    for (const auto& bundle : bundles) {
        ids[bundle.name] = static_cast<int>(manifest->bundles.size());
        PackageBundle b;
        b.name = bundle.name;
        b.tags = bundle.tags;
        manifest->bundles.push_back(std::move(b));
    }
    for (size_t i = 0; i < bundles.size(); ++i) {
        for (const auto& dep : bundles[i].dependencies) {
            auto it = ids.find(dep);
            if (it == ids.end()) {
                error = "bundle " + bundles[i].name + " depends on unknown bundle " + dep;
                return nullptr;
            }
            // A bundle that names itself is skipped. This can happen when one rule makes several
            // bundles, since each of them receives the rule's whole dependency list.
            if (it->second != static_cast<int>(i)) manifest->bundles[i].dependIDs.push_back(it->second);
        }
        for (const auto& asset : bundles[i].assets) {
            manifest->assets.push_back(PackageAsset{asset.address, asset.type, static_cast<int>(i)});
        }
    }
    if (!manifest->Finalize(false, error)) return nullptr;
    return manifest;
}

// The plan is reset at the start and receives its bundles only after every check has passed, so a
// failed call leaves just the package name in it.
bool ContentPlanner::Plan(const PackConfig& config, const std::string& sourceRoot, ContentPlan& plan,
                          std::string& error) {
    plan = ContentPlan{};
    plan.packageName = config.packageName;
    const fs::path assetsRoot = fs::path(sourceRoot) / "Assets";
    std::error_code ec;
    if (!fs::is_directory(assetsRoot, ec)) {
        error = "no Assets folder in " + sourceRoot;
        return false;
    }
    // Checked before the scan so that a misspelled folder is reported instead of silently matching
    // no files.
    for (const auto& rule : config.bundles) {
        for (const auto& folder : rule.folders) {
            if (!fs::is_directory(fs::path(sourceRoot) / folder, ec)) {
                error = "bundle rule " + rule.name + " names missing folder " + folder;
                return false;
            }
        }
    }

    std::map<std::string, PlannedBundle> bundles;
    std::map<std::string, std::string> bundleOrigin;  // bundle name -> the rule or folder that made it
    std::vector<std::string> unmatched;
    fs::recursive_directory_iterator it(assetsRoot, fs::directory_options::none, ec);
    if (ec) {
        error = "cannot list " + assetsRoot.string() + ": " + ec.message();
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            error = "cannot list " + assetsRoot.string() + ": " + ec.message();
            return false;
        }
        const std::string fileName = it->path().filename().string();
        if (!fileName.empty() && fileName[0] == '.') {
            // Skipping the entry alone would still descend into a folder such as ".git"; the
            // pending recursion must be cancelled before the iterator advances.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || Excluded(config, fileName)) continue;
        const std::string relative = fs::relative(it->path(), sourceRoot, ec).generic_string();
        if (!IsValidAddress(relative)) {
            error = "file name not allowed in a package: " + relative;
            return false;
        }
        // The most specific folder rule wins.
        const BundleRule* rule = nullptr;
        std::string folder;
        for (const auto& r : config.bundles) {
            for (const auto& f : r.folders) {
                // The '/' test keeps "Assets/UI" from claiming "Assets/UIKit/a.png". The length
                // test makes the longer prefix win whatever the rule order: "Assets/UI/Icons" (15)
                // beats "Assets/UI" (9). PackConfig::Load refuses a folder listed twice, so no
                // ties arise from a loaded configuration.
                if (relative.size() > f.size() && relative.compare(0, f.size(), f) == 0 &&
                    relative[f.size()] == '/' && f.size() > folder.size()) {
                    rule = &r;
                    folder = f;
                }
            }
        }
        if (!rule) {
            if (!config.hasDefaultBundle) {
                unmatched.push_back(relative);
                continue;
            }
            rule = &config.defaultBundle;
        }
        std::string bundleName = rule->name;
        std::string origin =
            "rule " + rule->name;  // what made the bundle name; two origins may not share one
        const std::string inner = folder.empty() ? relative : relative.substr(folder.size() + 1);
        if (rule->pack == BundlePackMode::PerFolder) {
            const size_t slash = inner.find('/');
            // A file directly in the rule's folder stays in the bundle named after the rule. For
            // rule "ui" on "Assets/UI", "Assets/UI/Shop/a.png" goes to "ui_Shop" and
            // "Assets/UI/b.png" to "ui".
            if (slash != std::string::npos) {
                bundleName += "_" + NamePart(inner.substr(0, slash));
                origin = "folder " + folder + "/" + inner.substr(0, slash);
            }
        } else if (rule->pack == BundlePackMode::PerFile) {
            bundleName += "_" + NamePart(AddressStem(inner));
            origin = "file " + relative;
        }
        // emplace keeps an existing entry, so `known` is the first origin of this bundle name. The
        // same origin means one more file for that bundle; another one, such as subfolders "A B"
        // and "A_B" both giving "ui_A_B", would silently merge unrelated files.
        auto [known, fresh] = bundleOrigin.emplace(bundleName, origin);
        if (!fresh && known->second != origin) {
            error = known->second + " and " + origin + " would both become bundle " + bundleName;
            return false;
        }
        PlannedBundle& bundle = bundles[bundleName];
        // An empty name marks an entry that operator[] has just created; the rule's settings are
        // copied once, with its first asset.
        if (bundle.name.empty()) {
            bundle.name = bundleName;
            bundle.tags = rule->tags;
            bundle.dependencies = rule->dependencies;
        }
        const std::string ext = AddressExtension(relative);
        std::string type = AssetTypeRegistry::TypeForExtension(ext);
        // Later lookups override earlier ones: the registry's type, then the configuration's, then
        // the rule's.
        if (auto t = config.types.find(ext); t != config.types.end()) type = t->second;
        if (auto t = rule->types.find(ext); t != rule->types.end()) type = t->second;
        PlannedAsset asset;
        asset.address = relative;
        asset.type = type;
        asset.sourcePath = it->path().string();
        bundle.assets.push_back(std::move(asset));
    }
    if (!unmatched.empty()) {
        // Unmatched files are collected rather than failing at the first, so the message can give
        // their number; sorting makes the example the same on every run.
        std::sort(unmatched.begin(), unmatched.end());
        error = std::to_string(unmatched.size()) +
                " file(s) match no bundle rule (add a rule or a defaultBundle), e.g. " + unmatched.front();
        return false;
    }
    for (auto& [name, bundle] : bundles) plan.bundles.push_back(std::move(bundle));
    // The map already yields bundles in name order, but their assets are still in directory
    // listing order.
    SortPlan(plan);
    return true;
}

}  // namespace tessary
