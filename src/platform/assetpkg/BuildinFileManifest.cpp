/*
 * Converts the list of shipped files between its JSON record and the Element structs. Reading is
 * strict about the three text fields, and does not look at "$type", which writing adds.
 */
#include "platform/assetpkg/BuildinFileManifest.h"

#include <nlohmann/json.hpp>

namespace tessary {

bool BuildinFileManifest::FromJson(const nlohmann::json& record, BuildinFileManifest& out,
                                   std::string& error) {
    // Old entries are dropped even if reading then fails. On a bad element, those before it remain
    // in the output, so callers must go by the return value.
    out.BuildinFiles.clear();
    auto files = record.find("BuildinFiles");
    if (!record.is_object() || files == record.end() || !files->is_array()) {
        error = "BuildinFileManifest has no \"BuildinFiles\" list";
        return false;
    }
    for (const auto& item : *files) {
        Element e;
        for (auto [key, field] : {std::pair{"PackageName", &e.PackageName},
                                  std::pair{"FileName", &e.FileName}, std::pair{"FileCRC32", &e.FileCRC32}}) {
            // An item that is not an object counts as lacking the key, so a bare 5 in the list
            // fails with the message for "PackageName".
            auto it = item.is_object() ? item.find(key) : item.end();
            if (it == item.end() || !it->is_string()) {
                error = std::string("BuildinFileManifest element without text \"") + key + "\"";
                return false;
            }
            *field = it->get<std::string>();
        }
        out.BuildinFiles.push_back(std::move(e));
    }
    return true;
}

std::string BuildinFileManifest::ToJsonText() const {
    nlohmann::json files = nlohmann::json::array();
    for (const Element& e : BuildinFiles) {
        files.push_back(
            {{"PackageName", e.PackageName}, {"FileName", e.FileName}, {"FileCRC32", e.FileCRC32}});
    }
    nlohmann::json record = {{"$type", kResourceName}, {"BuildinFiles", std::move(files)}};
    // Objects are written with their keys sorted, so equal lists give equal text. The dump throws
    // if a string is not valid UTF-8.
    return record.dump(1, '\t') + "\n";
}

}  // namespace tessary
