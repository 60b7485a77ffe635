#pragma once
// The manifest of one package version: its bundles (file name, size, CRC-32,
// SHA-256, tags, dependencies) and its assets by address (type, bundle).
// A JSON document (see docs/content.md); Parse validates everything that later
// becomes a path or an index, so a manifest that passes cannot point outside
// its package.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessary {

struct PackageBundle {
    std::string name;      // logical bundle name from the pack rules ("ui")
    std::string fileName;  // content-hashed file name ("ui_3f2a....bundle"); empty in simulation
    uint64_t fileSize = 0;
    uint32_t fileCRC = 0;
    std::string fileHash;  // SHA-256, lowercase hexadecimal
    std::vector<std::string> tags;
    std::vector<int> dependIDs;  // indices into bundles
};

struct PackageAsset {
    std::string address;  // "Assets/UI/Login.prefab"
    std::string assetType;
    int bundleID = -1;
};

class PackageManifest {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr uint64_t kMaxFileSize = 64ull << 20;

    std::string packageName;
    std::string packageVersion;
    std::vector<PackageBundle> bundles;
    std::vector<PackageAsset> assets;

    // "<package>_<version>.manifest"
    static std::string ManifestFileName(const std::string& packageName, const std::string& version);

    // Parses and validates; null with `error` naming the first problem.
    static std::shared_ptr<PackageManifest> Parse(std::string_view text, std::string& error);
    // Checks names, references and duplicates of a manifest built in code, then builds the lookups.
    // `requireFiles` demands file names and checksums (a published manifest; not a simulated one).
    bool Finalize(bool requireFiles, std::string& error);

    // Canonical JSON text (what tessary-pack publishes).
    std::string ToJsonText() const;
    // Writes the canonical text to `path` by atomic replace; `sha256` receives its hash.
    bool Save(const std::string& path, std::string& sha256, std::string& error) const;

    // An address with or without the extension of its file name. Without one, exactly one asset
    // must have that stem; an ambiguous address is an error naming every candidate.
    const PackageAsset* ResolveAddress(std::string_view address, std::string& error) const;
    const PackageAsset* FindAsset(std::string_view address) const;
    int FindBundle(std::string_view name) const;
    // The bundle and everything it depends on, directly or not; each once, the bundle first.
    std::vector<int> BundleClosure(int bundleID) const;
    // Bundles carrying any of the tags, plus their dependencies.
    std::vector<int> BundlesWithTags(const std::vector<std::string>& tags) const;

private:
    std::unordered_map<std::string, int> byAddress_;
    std::unordered_map<std::string, std::vector<int>> byStem_;
    std::unordered_map<std::string, int> bundleByName_;
};

// The small version file published last in a repository version (and the
// cache's pointer to its active version): package, version and the manifest's
// file name, size and SHA-256.
struct PackageVersionFile {
    static constexpr uint64_t kMaxFileSize = 64 * 1024;

    std::string packageName;
    std::string packageVersion;
    std::string manifestFileName;
    uint64_t manifestSize = 0;
    std::string manifestSha256;

    // "<package>.version"
    static std::string FileName(const std::string& packageName);
    static bool Parse(std::string_view text, PackageVersionFile& out, std::string& error);
    std::string ToJsonText() const;
};

}  // namespace tessary
