#pragma once
// Answers whether a file ships inside the application, from the
// BuildinFileManifest in the built-in resources. The index is built once, on
// first use (and stays built even when the list is missing).
//
// Built-in resources are read from "<built-in content folder>/<name>.asset"
// unless a loader is installed (an engine with its own resource store).
// Shipped content itself lies under "<built-in content folder>/qmbr/<package>/".
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/assetpkg/BuildinFileManifest.h"

namespace tessary {

class StreamingAssetsDefine {
public:
    static constexpr const char* RootFolderName = "qmbr";
};

class StreamingAssetsHelper {
public:
    class PackageQuery {
    public:
        std::unordered_map<std::string, BuildinFileManifest::Element> Elements;
    };

    static bool FileExists(const std::string& packageName, const std::string& fileName,
                           const std::string& fileCRC);

    // The folder built-in resources and shipped content are read from; changing it forgets the index.
    static void SetBuiltinContentFolder(const std::string& folder);
    static const std::string& BuiltinContentFolder();
    // Replaces reading "<folder>/<name>.asset": returns the resource's text, or nothing when missing.
    using ResourceLoader = std::function<std::optional<std::string>(const std::string& name)>;
    static void SetResourceLoader(ResourceLoader loader);
    // Forgets the index so the next query builds it again.
    static void Reset();

private:
    static void Init();
};

}  // namespace tessary
