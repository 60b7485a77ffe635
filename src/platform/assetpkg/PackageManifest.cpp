/*
 * Turns the JSON text of manifests and version files into checked objects, and such objects back
 * into text. A manifest is read in two stages: Parse checks the shape of the JSON and turns bundle
 * names into indices, then Finalize checks the values and builds the lookups by bundle name,
 * address and stem. The queries rely on those lookups and on indices that Finalize has found in
 * range, so a manifest filled in by code must pass Finalize before it is queried, and again after
 * its lists change. Failures are reported as a false or null result with a message in `error`.
 */
#include "platform/assetpkg/PackageManifest.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

using nlohmann::json;

// Indices into both lists are stored as int (bundleID, dependIDs, the lookups); these limits keep
// them far inside its range.
constexpr size_t kMaxBundles = 200000;
constexpr size_t kMaxAssets = 2000000;
// 2^53: up to here a double holds every integer exactly, so a size survives JSON tools that keep
// numbers as doubles.
constexpr uint64_t kMaxJsonInteger = 1ull << 53;

// A missing key and a value of another type give the same error, and `out` stays untouched. An
// empty text passes; what the text may contain is checked later by the caller or by Finalize.
bool GetText(const json& object, const char* key, std::string& out, std::string& error,
             const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        error = where + " has no text \"" + key + "\"";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Takes whole numbers from 0 to 2^53 inclusive. The parser stores -1 as signed and 5.0 as floating
// point, so both fail the unsigned test, as does the text "5".
bool GetSize(const json& object, const char* key, uint64_t& out, std::string& error,
             const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned() || it->get<uint64_t>() > kMaxJsonInteger) {
        error = where + " has no valid size \"" + key + "\"";
        return false;
    }
    out = it->get<uint64_t>();
    return true;
}

// The list is optional: without the key, `out` stays as it was and the call succeeds. A null value
// is present but no array, so it fails. After a bad item `out` may hold the items before it, so a
// caller has to discard it on failure.
bool GetTextList(const json& object, const char* key, std::vector<std::string>& out, std::string& error,
                 const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_array()) {
        error = where + ": \"" + key + "\" must be a list of texts";
        return false;
    }
    for (const auto& item : *it) {
        if (!item.is_string()) {
            error = where + ": \"" + key + "\" must be a list of texts";
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

}  // namespace

// "base" and "12" give "base_12.manifest". The parts are joined unchecked, so they must already be
// valid as pieces of a file name.
std::string PackageManifest::ManifestFileName(const std::string& packageName, const std::string& version) {
    return packageName + "_" + version + ".manifest";
}

std::shared_ptr<PackageManifest> PackageManifest::Parse(std::string_view text, std::string& error) {
    // Tested before parsing, so the size of the text bounds the work and memory the parser can
    // use.
    if (text.size() > kMaxFileSize) {
        error = "manifest is oversized (" + std::to_string(text.size()) + " bytes)";
        return nullptr;
    }
    // The last argument turns exceptions off: malformed text yields a discarded value, which the
    // next test turns into an ordinary error.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "manifest is not a JSON object (truncated or damaged?)";
        return nullptr;
    }
    auto format = doc.find("formatVersion");
    // Only a JSON integer counts as a version; 1.0 and "1" are refused.
    if (format == doc.end() || !format->is_number_integer() || format->get<int64_t>() != kFormatVersion) {
        error = "manifest has an unsupported formatVersion";
        return nullptr;
    }
    auto manifest = std::make_shared<PackageManifest>();
    if (!GetText(doc, "packageName", manifest->packageName, error, "manifest") ||
        !GetText(doc, "packageVersion", manifest->packageVersion, error, "manifest")) {
        return nullptr;
    }
    auto bundles = doc.find("bundles");
    auto assets = doc.find("assets");
    if (bundles == doc.end() || !bundles->is_array() || assets == doc.end() || !assets->is_array()) {
        error = "manifest needs the lists \"bundles\" and \"assets\"";
        return nullptr;
    }
    if (bundles->size() > kMaxBundles || assets->size() > kMaxAssets) {
        error = "manifest lists too many bundles or assets";
        return nullptr;
    }
    // Dependencies name bundles that may come later in the list: resolve them after reading all.
    std::vector<std::vector<std::string>> dependencyNames;
    // The first bad entry ends the parse, so the number of bundles stored so far is also the
    // zero-based position of the current entry. dependencyNames grows in step with the bundles,
    // which lets dependencyNames[i] belong to bundles[i] below.
    for (const auto& item : *bundles) {
        const std::string where = "manifest bundle " + std::to_string(manifest->bundles.size());
        if (!item.is_object()) {
            error = where + " is not an object";
            return nullptr;
        }
        PackageBundle bundle;
        std::string crc;
        std::vector<std::string> deps;
        if (!GetText(item, "name", bundle.name, error, where) ||
            !GetText(item, "fileName", bundle.fileName, error, where) ||
            !GetSize(item, "size", bundle.fileSize, error, where) ||
            !GetText(item, "crc32", crc, error, where) ||
            !GetText(item, "sha256", bundle.fileHash, error, where) ||
            !GetTextList(item, "tags", bundle.tags, error, where) ||
            !GetTextList(item, "dependencies", deps, error, where)) {
            return nullptr;
        }
        // The checksum travels as text and is kept as a number; ToJsonText turns it back with
        // Crc32Text.
        auto crcValue = ParseCrc32Text(crc);
        if (!crcValue) {
            error = where + " has an invalid crc32 \"" + crc + "\"";
            return nullptr;
        }
        bundle.fileCRC = *crcValue;
        manifest->bundles.push_back(std::move(bundle));
        dependencyNames.push_back(std::move(deps));
    }
    std::unordered_map<std::string, int> names;
    // emplace keeps the first index when a name repeats. Finalize refuses repeated names, so
    // indices resolved against the first of them never reach a caller.
    for (size_t i = 0; i < manifest->bundles.size(); ++i)
        names.emplace(manifest->bundles[i].name, static_cast<int>(i));
    // With the bundles "ui" and "shared" in this order, `names` maps ui to 0 and shared to 1; if
    // ui depends on "shared", bundles[0].dependIDs becomes {1}. Repeated names and a bundle naming
    // itself still pass here and are dealt with in Finalize.
    for (size_t i = 0; i < dependencyNames.size(); ++i) {
        for (const std::string& dep : dependencyNames[i]) {
            auto it = names.find(dep);
            if (it == names.end()) {
                error = "bundle " + manifest->bundles[i].name + " depends on unknown bundle '" + dep + "'";
                return nullptr;
            }
            manifest->bundles[i].dependIDs.push_back(it->second);
        }
    }
    // `names` is complete by now, so a bundle name can be resolved as soon as its asset is read.
    for (const auto& item : *assets) {
        const std::string where = "manifest asset " + std::to_string(manifest->assets.size());
        if (!item.is_object()) {
            error = where + " is not an object";
            return nullptr;
        }
        PackageAsset asset;
        std::string bundleName;
        if (!GetText(item, "address", asset.address, error, where) ||
            !GetText(item, "type", asset.assetType, error, where) ||
            !GetText(item, "bundle", bundleName, error, where)) {
            return nullptr;
        }
        auto it = names.find(bundleName);
        if (it == names.end()) {
            error = "asset " + asset.address + " names unknown bundle '" + bundleName + "'";
            return nullptr;
        }
        asset.bundleID = it->second;
        manifest->assets.push_back(std::move(asset));
    }
    // Parsed text describes published files, so file names and hashes are required.
    if (!manifest->Finalize(true, error)) return nullptr;
    return manifest;
}

// Checks the values and rebuilds the lookups from nothing, so it can be called again after a
// change. The lookups hold positions, not pointers: reordering or removing entries makes them
// stale. After a failure they may be only partly filled, so the manifest must not be used.
bool PackageManifest::Finalize(bool requireFiles, std::string& error) {
    if (!IsSafeIdentifier(packageName)) {
        error = "manifest has an invalid package name '" + packageName + "'";
        return false;
    }
    if (!IsSafeIdentifier(packageVersion)) {
        error = "manifest has an invalid package version '" + packageVersion + "'";
        return false;
    }
    bundleByName_.clear();
    byAddress_.clear();
    byStem_.clear();
    std::set<std::string> fileNames;
    for (size_t i = 0; i < bundles.size(); ++i) {
        PackageBundle& b = bundles[i];
        if (!IsSafeIdentifier(b.name)) {
            error = "manifest has an invalid bundle name '" + b.name + "'";
            return false;
        }
        if (!bundleByName_.emplace(b.name, static_cast<int>(i)).second) {
            error = "manifest lists bundle " + b.name + " twice";
            return false;
        }
        // Simulated bundles have no files. Their empty file names would otherwise fail as
        // duplicates of each other.
        if (requireFiles) {
            if (!IsSafeFileName(b.fileName)) {
                error = "bundle " + b.name + " has an unsafe file name '" + b.fileName + "'";
                return false;
            }
            // Cached files and open bundle loaders are found by file name, so two bundles may not
            // share one even when their logical names differ.
            if (!fileNames.insert(b.fileName).second) {
                error = "manifest lists bundle file " + b.fileName + " twice";
                return false;
            }
            if (!IsSha256Hex(b.fileHash)) {
                error = "bundle " + b.name + " has an invalid sha256";
                return false;
            }
        }
        for (const std::string& tag : b.tags) {
            if (!IsValidTag(tag)) {
                error = "bundle " + b.name + " has an invalid tag '" + tag + "'";
                return false;
            }
        }
        // unique drops only equal neighbours, hence the sort first: {3, 1, 3} becomes {1, 3}.
        std::sort(b.dependIDs.begin(), b.dependIDs.end());
        b.dependIDs.erase(std::unique(b.dependIDs.begin(), b.dependIDs.end()), b.dependIDs.end());
        for (int dep : b.dependIDs) {
            // Keeps every dependency usable as an index without further tests, which BundleClosure
            // and ToJsonText count on. Only a direct dependency on itself is refused here; a
            // longer ring, such as a to b and back to a, passes, and BundleClosure ends on it
            // through its `seen` marks.
            if (dep < 0 || static_cast<size_t>(dep) >= bundles.size() || static_cast<size_t>(dep) == i) {
                error = "bundle " + b.name + " has an invalid dependency";
                return false;
            }
        }
    }
    for (size_t i = 0; i < assets.size(); ++i) {
        const PackageAsset& a = assets[i];
        if (!IsValidAddress(a.address)) {
            error = "manifest has an unsafe asset address '" + a.address + "'";
            return false;
        }
        if (!IsValidTypeName(a.assetType)) {
            error = "asset " + a.address + " has an invalid type '" + a.assetType + "'";
            return false;
        }
        if (a.bundleID < 0 || static_cast<size_t>(a.bundleID) >= bundles.size()) {
            error = "asset " + a.address + " has no bundle";
            return false;
        }
        if (!byAddress_.emplace(a.address, static_cast<int>(i)).second) {
            error = "manifest lists asset " + a.address + " twice";
            return false;
        }
        // Only addresses with an extension are filed by stem; one without is already found through
        // byAddress_. "Assets/UI/Login.prefab" and "Assets/UI/Login.png" both land under
        // "Assets/UI/Login", and that list of two is what makes the short address ambiguous.
        const std::string_view stem = AddressStem(a.address);
        if (stem.size() != a.address.size()) byStem_[std::string(stem)].push_back(static_cast<int>(i));
    }
    return true;
}

// Sorts pointers instead of the lists, because dependIDs and bundleID are positions in the
// unsorted `bundles`. References are written as names, so the text does not depend on the order in
// which entries were added. The indices are used unchecked: call Finalize first.
std::string PackageManifest::ToJsonText() const {
    json jb = json::array();
    std::vector<const PackageBundle*> sortedBundles;
    for (const auto& b : bundles) sortedBundles.push_back(&b);
    std::sort(sortedBundles.begin(), sortedBundles.end(),
              [](const PackageBundle* x, const PackageBundle* y) { return x->name < y->name; });
    for (const PackageBundle* b : sortedBundles) {
        std::vector<std::string> deps;
        for (int d : b->dependIDs) deps.push_back(bundles[static_cast<size_t>(d)].name);
        std::sort(deps.begin(), deps.end());
        // Repeated tags are dropped here, in a copy, since Finalize checks tags but leaves repeats
        // in place.
        std::vector<std::string> tags = b->tags;
        std::sort(tags.begin(), tags.end());
        tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
        jb.push_back(json{{"name", b->name},
                          {"fileName", b->fileName},
                          {"size", b->fileSize},
                          {"crc32", Crc32Text(b->fileCRC)},
                          {"sha256", b->fileHash},
                          {"tags", tags},
                          {"dependencies", deps}});
    }
    json ja = json::array();
    std::vector<const PackageAsset*> sortedAssets;
    for (const auto& a : assets) sortedAssets.push_back(&a);
    // Addresses are unique after Finalize, so the order is fully determined although std::sort
    // does not keep equal elements in place.
    std::sort(sortedAssets.begin(), sortedAssets.end(),
              [](const PackageAsset* x, const PackageAsset* y) { return x->address < y->address; });
    for (const PackageAsset* a : sortedAssets) {
        ja.push_back(json{{"address", a->address},
                          {"type", a->assetType},
                          {"bundle", bundles[static_cast<size_t>(a->bundleID)].name}});
    }
    json doc = {{"formatVersion", kFormatVersion},
                {"packageName", packageName},
                {"packageVersion", packageVersion},
                {"bundles", std::move(jb)},
                {"assets", std::move(ja)}};
    // The closing newline belongs to the text, so it counts in the size and hash that a version
    // file states.
    return doc.dump(1, '\t') + "\n";
}

// The hash is taken from the text in memory, not read back from the disk, and `sha256` is set only
// once the write has succeeded.
bool PackageManifest::Save(const std::string& path, std::string& sha256, std::string& error) const {
    const std::string text = ToJsonText();
    if (!WriteFileAtomically(path, text, error)) return false;
    sha256 = Sha256Hex(text.data(), text.size());
    return true;
}

// Exact match only. The pointer leads into `assets` and is valid until that list changes. The key
// is copied into a string because the map has no lookup by string_view.
const PackageAsset* PackageManifest::FindAsset(std::string_view address) const {
    auto it = byAddress_.find(std::string(address));
    return it == byAddress_.end() ? nullptr : &assets[static_cast<size_t>(it->second)];
}

// The exact address wins over the stem: an asset "Assets/Data/Table" is returned even when
// "Assets/Data/Table.json" exists too. `error` is written only when null is returned.
const PackageAsset* PackageManifest::ResolveAddress(std::string_view address, std::string& error) const {
    if (const PackageAsset* exact = FindAsset(address)) return exact;
    auto it = byStem_.find(std::string(address));
    if (it == byStem_.end()) {
        error = "no asset at address " + std::string(address) + " in package " + packageName;
        return nullptr;
    }
    // Sorting makes the message independent of the manifest order, as in "address Assets/UI/Login
    // is ambiguous: Assets/UI/Login.png, Assets/UI/Login.prefab".
    if (it->second.size() > 1) {
        std::vector<std::string> candidates;
        for (int i : it->second) candidates.push_back(assets[static_cast<size_t>(i)].address);
        std::sort(candidates.begin(), candidates.end());
        error = "address " + std::string(address) + " is ambiguous:";
        for (size_t i = 0; i < candidates.size(); ++i) error += (i ? ", " : " ") + candidates[i];
        return nullptr;
    }
    return &assets[static_cast<size_t>(it->second.front())];
}

// The -1 for an unknown name can be passed on to BundleClosure, which answers it with an empty
// list.
int PackageManifest::FindBundle(std::string_view name) const {
    auto it = bundleByName_.find(std::string(name));
    return it == bundleByName_.end() ? -1 : it->second;
}

// Walks the dependencies with an explicit stack. If 0 needs 1 and 2, and both need 3, the result
// is 0, 2, 3, 1. Only the first place is fixed: 3 comes before 1 here although 1 needs it, so the
// list is no load order.
std::vector<int> PackageManifest::BundleClosure(int bundleID) const {
    std::vector<int> out;
    if (bundleID < 0 || static_cast<size_t>(bundleID) >= bundles.size()) return out;
    std::vector<bool> seen(bundles.size(), false);
    std::vector<int> stack{bundleID};
    seen[static_cast<size_t>(bundleID)] = true;
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        out.push_back(id);
        for (int dep : bundles[static_cast<size_t>(id)].dependIDs) {
            if (!seen[static_cast<size_t>(dep)]) {
                // Marked when pushed, not when popped; otherwise a bundle reached by two paths
                // could be on the stack twice and appear twice in the result.
                seen[static_cast<size_t>(dep)] = true;
                stack.push_back(dep);
            }
        }
    }
    return out;
}

// Returns ascending indices without repeats. An empty tag list matches nothing, and a bundle
// without tags can come in only as a dependency of a matching one.
std::vector<int> PackageManifest::BundlesWithTags(const std::vector<std::string>& tags) const {
    std::vector<bool> chosen(bundles.size(), false);
    for (size_t i = 0; i < bundles.size(); ++i) {
        const auto& bt = bundles[i].tags;
        const bool match = std::any_of(tags.begin(), tags.end(), [&](const std::string& t) {
            return std::find(bt.begin(), bt.end(), t) != bt.end();
        });
        // A bundle already chosen came in with a whole closure, which includes its own
        // dependencies, so there is nothing to add.
        if (!match || chosen[i]) continue;
        for (int id : BundleClosure(static_cast<int>(i))) chosen[static_cast<size_t>(id)] = true;
    }
    std::vector<int> out;
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]) out.push_back(static_cast<int>(i));
    }
    return out;
}

std::string PackageVersionFile::FileName(const std::string& packageName) { return packageName + ".version"; }

// Fills a local object and moves it to `out` only after the last check, so a failed parse leaves
// the caller's previous value intact.
bool PackageVersionFile::Parse(std::string_view text, PackageVersionFile& out, std::string& error) {
    if (text.size() > kMaxFileSize) {
        error = "version file is oversized";
        return false;
    }
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "version file is not a JSON object";
        return false;
    }
    auto format = doc.find("formatVersion");
    if (format == doc.end() || !format->is_number_integer() ||
        format->get<int64_t>() != PackageManifest::kFormatVersion) {
        error = "version file has an unsupported formatVersion";
        return false;
    }
    PackageVersionFile v;
    if (!GetText(doc, "packageName", v.packageName, error, "version file") ||
        !GetText(doc, "packageVersion", v.packageVersion, error, "version file") ||
        !GetText(doc, "manifestFileName", v.manifestFileName, error, "version file") ||
        !GetSize(doc, "manifestSize", v.manifestSize, error, "version file") ||
        !GetText(doc, "manifestSha256", v.manifestSha256, error, "version file")) {
        return false;
    }
    // The size limit is the one PackageManifest::Parse applies, so a version file cannot announce
    // a manifest that would then be refused as oversized.
    if (!IsSafeIdentifier(v.packageName) || !IsSafeIdentifier(v.packageVersion) ||
        !IsSafeFileName(v.manifestFileName) || !IsSha256Hex(v.manifestSha256) ||
        v.manifestSize > PackageManifest::kMaxFileSize) {
        error = "version file has an invalid package name, version, manifest name, size or hash";
        return false;
    }
    out = std::move(v);
    return true;
}

// Writes the keys that Parse reads back. Nothing is checked here, so invalid fields surface only
// when the text is parsed.
std::string PackageVersionFile::ToJsonText() const {
    json doc = {{"formatVersion", PackageManifest::kFormatVersion},
                {"packageName", packageName},
                {"packageVersion", packageVersion},
                {"manifestFileName", manifestFileName},
                {"manifestSize", manifestSize},
                {"manifestSha256", manifestSha256}};
    return doc.dump(1, '\t') + "\n";
}

}  // namespace tessary
