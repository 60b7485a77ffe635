// Fuzzes the manifest and version file readers and address resolution on what they accept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/assetpkg/PackageManifest.h"

// Gives the same text to both parsers, ignoring the version result; a manifest that parses then
// goes through address, closure and tag lookups and is written out and parsed again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    tessary::PackageVersionFile version;
    tessary::PackageVersionFile::Parse(text, version, error);
    auto manifest = tessary::PackageManifest::Parse(text, error);
    if (!manifest) return 0;
    for (const auto& asset : manifest->assets) {
        manifest->ResolveAddress(asset.address, error);
        // Also tries the address without its extension: "a/b.png" becomes "a/b", while one with no
        // dot is looked up whole again, since rfind gives npos.
        manifest->ResolveAddress(asset.address.substr(0, asset.address.rfind('.')), error);
        manifest->BundleClosure(asset.bundleID);
    }
    std::vector<std::string> tags;
    // Tags shared by several bundles stay repeated in the query.
    for (const auto& bundle : manifest->bundles)
        tags.insert(tags.end(), bundle.tags.begin(), bundle.tags.end());
    manifest->BundlesWithTags(tags);
    auto again = tessary::PackageManifest::Parse(manifest->ToJsonText(), error);
    if (!again) __builtin_trap();  // what we write we must read back
    return 0;
}
