/*
 * Looks up built-in files in an in-memory index keyed by package, then file name. FileExists has
 * Init build the index when it is not marked as built, and Init reads the list from the loader or,
 * without one, from the folder. Changing either source calls Reset, which drops the index but
 * keeps the folder and loader. The methods share one HelperState without a lock, so calls from
 * several threads need ordering by the caller.
 */
#include "platform/assetpkg/StreamingAssetsHelper.h"

#include <nlohmann/json.hpp>

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/GameQueryServices.h"

namespace tessary {

namespace {

struct HelperState {
    bool built = false;
    std::string folder;
    StreamingAssetsHelper::ResourceLoader loader;
    std::unordered_map<std::string, StreamingAssetsHelper::PackageQuery> packages;
};

HelperState& State() {
    static HelperState state;
    return state;
}

constexpr uint64_t kMaxManifestSize = 64ull << 20;

}  // namespace

void StreamingAssetsHelper::SetBuiltinContentFolder(const std::string& folder) {
    if (State().folder != folder) {
        State().folder = folder;
        Reset();
    }
}

const std::string& StreamingAssetsHelper::BuiltinContentFolder() { return State().folder; }

// Resets unconditionally, since two std::function objects cannot be compared. An empty loader
// switches back to the folder.
void StreamingAssetsHelper::SetResourceLoader(ResourceLoader loader) {
    State().loader = std::move(loader);
    Reset();
}

void StreamingAssetsHelper::Reset() {
    State().built = false;
    State().packages.clear();
}

void StreamingAssetsHelper::Init() {
    HelperState& state = State();
    // Set before loading, so a missing or broken list is not read again on every query; FileExists
    // then answers false until Reset.
    state.built = true;
    std::optional<std::string> text;
    if (state.loader) {
        text = state.loader(BuildinFileManifest::kResourceName);
    } else if (!state.folder.empty()) {
        std::string content, error;
        const std::string path =
            JoinPath(state.folder, std::string(BuildinFileManifest::kResourceName) + ".asset");
        // Qualified because the member FileExists hides the free function of the same name.
        if (tessary::FileExists(path)) {
            if (ReadFileCapped(path, kMaxManifestSize, content, error)) {
                text = std::move(content);
            } else {
                assetlog::Warning(error);
            }
        }
    }
    if (!text) return;
    BuildinFileManifest manifest;
    std::string error;
    nlohmann::json record = nlohmann::json::parse(*text, nullptr, false);
    if (record.is_discarded()) {
        assetlog::Warning("BuildinFileManifest is not valid JSON; no built-in files are known");
        return;
    }
    if (!BuildinFileManifest::FromJson(record, manifest, error)) {
        assetlog::Warning(error);
        return;
    }
    for (auto& element : manifest.BuildinFiles) {
        PackageQuery& query = state.packages[element.PackageName];
        std::string name = element.FileName;
        // If a package lists the same file name twice, the later entry replaces the earlier one.
        query.Elements[name] = std::move(element);
    }
}

bool StreamingAssetsHelper::FileExists(const std::string& packageName, const std::string& fileName,
                                       const std::string& fileCRC) {
    if (!State().built) Init();
    const auto& packages = State().packages;
    auto package = packages.find(packageName);
    if (package == packages.end()) return false;
    auto element = package->second.Elements.find(fileName);
    if (element == package->second.Elements.end()) return false;
    // With CompareFileCRC off, the name alone decides. With it on, the texts must match exactly,
    // so "0a1b" and "0A1B" differ.
    return GameQueryServices::CompareFileCRC ? element->second.FileCRC32 == fileCRC : true;
}

}  // namespace tessary
