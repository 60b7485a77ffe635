#pragma once
// The pack configuration: which package a source tree becomes, how its folders
// map to bundles, each bundle's tags, and the build settings (the scrambling
// key). A JSON file beside the source tree; docs/content.md describes it.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tessary {

enum class BundlePackMode {
    Together,   // every file under the folders goes into one bundle
    PerFolder,  // each direct subfolder becomes its own bundle "<name>_<subfolder>"
    PerFile,    // each file becomes its own bundle "<name>_<relative path>"
};

struct BundleRule {
    std::string name;
    std::vector<std::string> folders;  // address prefixes ("Assets/UI")
    std::vector<std::string> tags;
    BundlePackMode pack = BundlePackMode::Together;
    std::map<std::string, std::string> types;  // extension -> asset type, for files of this rule
    std::vector<std::string> dependencies;     // bundle names this one always needs
};

struct PackConfig {
    std::string path;  // the configuration file ("" for a default configuration)
    std::string packageName;
    std::string sourceRoot;  // the folder holding Assets/
    std::string scramblingKey;
    std::map<std::string, std::string> types;
    std::vector<std::string> exclude;  // file name patterns ('*' and '?')
    std::vector<BundleRule> bundles;
    bool hasDefaultBundle = false;
    BundleRule defaultBundle;
    bool builtinAll = true;
    std::vector<std::string> builtinTags;
    nlohmann::json extensions = nlohmann::json::object();  // settings of pack steps, by step name

    static bool Load(const std::string& path, PackConfig& out, std::string& error);
    // Everything under Assets/ in one bundle "main" (play mode 0 without a configuration).
    static PackConfig Default(const std::string& packageName);
};

}  // namespace tessary
