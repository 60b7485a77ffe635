#pragma once
// The content build: a source tree and its pack configuration become one
// repository version, and optionally the built-in content folder.
//
//   REPO/V/<bundle>_<sha256 prefix>.bundle   scrambled bundles, named by content hash
//   REPO/V/<package>_V.manifest              written after every bundle
//   REPO/V/<package>.version                 written last: the version is published
//   REPO/base_setting.txt                    optional copy of the setting file
//   BUILTIN/qmbr/<package>/...               bundles of the built-in tags, manifest, version file
//   BUILTIN/BuildinFileManifest.asset        the list of shipped files (other packages kept)
//
// Pack steps (IPackStep) run after planning and before anything is written:
// they may add generated assets (the script repository's LuaCodeSources.asset),
// remove planned ones, or add extra files to the repository version.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/assetpkg/pack/ContentPlanner.h"
#include "platform/assetpkg/pack/PackConfig.h"

namespace tessary {

struct PackContext {
    const PackConfig& config;
    ContentPlan& plan;
    // Files written into REPO/V/ beside the bundles, before the manifest (name -> content).
    std::map<std::string, std::vector<uint8_t>> repositoryFiles;

    // The step's settings: config.extensions[name], or null when absent.
    const nlohmann::json& Extension(const std::string& name) const;
};

class IPackStep {
public:
    virtual ~IPackStep() = default;
    virtual std::string Name() const = 0;
    virtual bool Run(PackContext& context, std::string& error) = 0;
};

struct BuildOptions {
    std::string repositoryDir;
    std::string version;
    std::string builtinDir;   // empty: no built-in content
    std::string baseSetting;  // empty: no setting file copy
    bool force = false;       // replace an already published version
};

struct BuiltBundle {
    std::string name;
    std::string fileName;
    uint64_t size = 0;
    size_t assetCount = 0;
    bool reused = false;  // the same file already exists in another version of the repository
    bool builtin = false;
};

struct BuildReport {
    std::vector<BuiltBundle> bundles;
    std::vector<std::string> warnings;
    std::string manifestFileName;
    uint64_t totalBytes = 0;
};

class ContentBuilder {
public:
    void AddStep(std::unique_ptr<IPackStep> step);
    bool Build(const PackConfig& config, const BuildOptions& options, BuildReport& report,
               std::string& error);

private:
    std::vector<std::unique_ptr<IPackStep>> steps_;
};

}  // namespace tessary
