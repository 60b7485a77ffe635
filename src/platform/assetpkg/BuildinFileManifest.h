#pragma once
// The list of files that ship inside the application (a data asset named
// "BuildinFileManifest" in the built-in resources), written by tessary-pack.
//
//   {"$type": "BuildinFileManifest",
//    "BuildinFiles": [{"PackageName": "Main", "FileName": "ui_3f2a....bundle", "FileCRC32": "1c291ca3"}]}
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tessary {

class BuildinFileManifest {
public:
    static constexpr const char* kResourceName = "BuildinFileManifest";

    struct Element {
        std::string PackageName;
        std::string FileName;
        std::string FileCRC32;
    };
    std::vector<Element> BuildinFiles;

    static bool FromJson(const nlohmann::json& record, BuildinFileManifest& out, std::string& error);
    std::string ToJsonText() const;
};

}  // namespace tessary
