#pragma once
// A version stored on disk: the version file (<package>.version) and the manifest it names, read and
// checked together (size and SHA-256 of the manifest against the version file).
#include <memory>
#include <string>

#include "platform/assetpkg/PackageManifest.h"

namespace tessary {

struct LoadedVersion {
    PackageVersionFile versionFile;
    std::shared_ptr<PackageManifest> manifest;
    std::string manifestPath;
};

// Reads a version file and the manifest it names from `folder`. False with an empty error when there
// is no version file; false with an error when something is wrong.
bool LoadLocalVersion(const std::string& versionPath, const std::string& folder,
                      const std::string& packageName, LoadedVersion& out, std::string& error);

}  // namespace tessary
