#pragma once
// Turns a source tree and a pack configuration into a plan: which asset goes
// into which bundle, as which type, with which tags. tessary-pack writes the
// plan out as bundles; play mode 0 uses it as the simulated manifest.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assetpkg/pack/PackConfig.h"

namespace tessary {

class PackageManifest;

struct PlannedAsset {
    std::string address;
    std::string type;
    std::string sourcePath;          // the file under the source root; empty for generated content
    std::vector<uint8_t> generated;  // content made by a pack step
    bool isGenerated = false;
};

struct PlannedBundle {
    std::string name;
    std::vector<std::string> tags;
    std::vector<std::string> dependencies;  // bundle names
    std::vector<PlannedAsset> assets;       // sorted by address
};

struct ContentPlan {
    std::string packageName;
    std::vector<PlannedBundle> bundles;  // sorted by name

    PlannedBundle* FindBundle(const std::string& name);
    const PlannedAsset* FindAsset(const std::string& address) const;
    // Adds content that has no source file (a pack step's output) to a bundle, creating the
    // bundle with `tags` when missing. False for an invalid or duplicate address.
    bool AddGeneratedAsset(const std::string& bundleName, const std::vector<std::string>& tags,
                           const std::string& address, const std::string& type, std::vector<uint8_t> bytes,
                           std::string& error);
    // Removes assets (a step that replaces source files by generated content); returns how many.
    size_t RemoveAssetsIf(const std::function<bool(const PlannedAsset&)>& predicate);

    // The manifest of the plan, without file names and checksums (play mode 0).
    std::shared_ptr<PackageManifest> ToManifest(const std::string& version, std::string& error) const;
};

class ContentPlanner {
public:
    // Scans `sourceRoot`/Assets and applies the rules of `config`.
    static bool Plan(const PackConfig& config, const std::string& sourceRoot, ContentPlan& plan,
                     std::string& error);
};

}  // namespace tessary
