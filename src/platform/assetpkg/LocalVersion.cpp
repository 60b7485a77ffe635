/*
 * Loads a stored version in two steps: the parsed version file supplies both the manifest's file
 * name and the values that its text is then checked against.
 */
#include "platform/assetpkg/LocalVersion.h"

#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PackageOperations.h"

namespace tessary {

bool LoadLocalVersion(const std::string& versionPath, const std::string& folder,
                      const std::string& packageName, LoadedVersion& out, std::string& error) {
    // Cleared first because a false result with an empty error is how a missing version file is
    // told from a broken one.
    error.clear();
    if (!FileExists(versionPath)) return false;
    std::string text;
    if (!ReadFileCapped(versionPath, PackageVersionFile::kMaxFileSize, text, error)) return false;
    if (!PackageVersionFile::Parse(text, out.versionFile, error)) {
        error = versionPath + ": " + error;
        return false;
    }
    // A well-formed file of another package is refused before the manifest it names is read.
    if (out.versionFile.packageName != packageName) {
        error = versionPath + " belongs to package " + out.versionFile.packageName;
        return false;
    }
    out.manifestPath = JoinPath(folder, out.versionFile.manifestFileName);
    if (!ReadFileCapped(out.manifestPath, PackageManifest::kMaxFileSize, text, error)) return false;
    out.manifest = ParseVerifiedManifest(text, out.versionFile, packageName, error);
    if (!out.manifest) {
        error = out.manifestPath + ": " + error;
        return false;
    }
    return true;
}

}  // namespace tessary
