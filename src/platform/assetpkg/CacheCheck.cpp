/*
 * Compares the bundle files in package caches with their manifests and brings the cache records
 * into line. CheckCachedBundles sorts a manifest's bundles into intact, absent and damaged, and
 * removes the damaged files. VerifyContentCaches runs it for each package folder whose saved
 * version loads, then splits the absent bundles into those shipped with the program and those
 * still to be downloaded. Details go out as text through say, while the returned totals count
 * packages and damage.
 */
#include "platform/assetpkg/CacheCheck.h"

#include <algorithm>
#include <filesystem>

#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/LocalVersion.h"
#include "platform/assetpkg/PathRules.h"
#include "platform/assetpkg/StreamingAssetsHelper.h"

namespace tessary {

namespace fs = std::filesystem;

CacheCheckResult CheckCachedBundles(PackageCache& cache, const PackageManifest& manifest) {
    CacheCheckResult result;
    for (const PackageBundle& bundle : manifest.bundles) {
        const std::string path = cache.BundlePath(bundle.fileName);
        std::error_code ec;
        // Does not follow links, so a link, even a dangling one, exists here but is not a regular
        // file and is treated as damaged.
        const fs::file_status status = fs::symlink_status(path, ec);
        if (!fs::exists(status)) {
            cache.Forget(bundle.fileName);
            result.absent.push_back(bundle.fileName);
            continue;
        }
        uint64_t size = 0;
        uint32_t crc = 0;
        std::string sha256, error;
        // The order matters: size and crc hold the file's values only after FileChecksums
        // succeeds, and it is called for regular files only.
        const bool intact = fs::is_regular_file(status) && FileChecksums(path, size, crc, sha256, error) &&
                            size == bundle.fileSize && crc == bundle.fileCRC;
        if (intact) {
            cache.RecordVerified(bundle.fileName, crc);
            result.intact.push_back(bundle.fileName);
            continue;
        }
        // The path may be a folder with content, which a plain remove would leave in place. For a
        // link, the link goes and its target stays.
        fs::remove_all(path, ec);
        cache.Forget(bundle.fileName);
        result.damaged.push_back(bundle.fileName);
    }
    return result;
}

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    // The separator is left out while text is still empty, so a, b and c become "a, b, c".
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

CacheVerification VerifyContentCaches(const std::string& writableFolder, const std::string& builtinFolder,
                                      const std::function<void(const std::string&)>& say) {
    CacheVerification total;
    const fs::path root = fs::path(writableFolder) / PackageCache::kFolderName;
    std::error_code ec;
    // A folder without a cache is not damage, so the totals stay at zero.
    if (!fs::is_directory(root, ec)) {
        say("no content cache in " + writableFolder);
        return total;
    }
    std::vector<std::string> packages;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        // Other files and folders are passed over without a message.
        if (entry.is_directory(ec) && IsSafeIdentifier(name)) packages.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes the report list packages the same way
    // on each run.
    std::sort(packages.begin(), packages.end());
    for (const std::string& package : packages) {
        ++total.packages;
        PackageCache cache((root / package).string());
        std::string error;
        if (!cache.Open(error)) {
            say("package " + package + ": " + error);
            // Counts as one however many files the folder holds, whereas damaged bundles are added
            // one by one further down.
            ++total.damaged;
            continue;
        }
        LoadedVersion saved;
        if (!LoadLocalVersion(cache.VersionPointerPath(package), cache.ManifestFolder(), package, saved,
                              error)) {
            // An empty error tells a package with no saved version from one whose saved version
            // cannot be used; only the latter counts as damage.
            if (error.empty()) {
                say("package " + package + ": no downloaded version (" + std::to_string(cache.FileCount()) +
                    " cached files)");
            } else {
                // The start ignores such a version (with a warning) and an online start downloads again.
                say("package " + package + ": the saved version is unusable: " + error);
                ++total.damaged;
            }
            continue;
        }
        const CacheCheckResult result = CheckCachedBundles(cache, *saved.manifest);
        for (const auto& name : result.damaged) {
            say("package " + package + ": " + name +
                " is damaged; it was removed and the next update downloads it again");
        }
        std::vector<std::string> missing;
        size_t builtin = 0;
        // Damaged bundles stay out of this split although their files are gone. With 6 intact, 1
        // damaged and 3 absent bundles, 2 of the absent ones shipped, the report says built in 2
        // and not downloaded 1.
        for (const PackageBundle& bundle : saved.manifest->bundles) {
            if (std::find(result.absent.begin(), result.absent.end(), bundle.fileName) == result.absent.end())
                continue;
            uint64_t size = 0;
            int64_t mtime = 0;
            const std::string shipped =
                JoinPath(JoinPath(JoinPath(builtinFolder, StreamingAssetsDefine::RootFolderName), package),
                         bundle.fileName);
            // A shipped copy is matched by size, with no checksum compared. An empty builtinFolder
            // means nothing is shipped, so the absent bundles all count as missing.
            if (!builtinFolder.empty() && StatFile(shipped, size, mtime) && size == bundle.fileSize) {
                ++builtin;
            } else {
                missing.push_back(bundle.fileName);
            }
        }
        if (!missing.empty()) {
            say("package " + package +
                ": not downloaded (the next update or a download by tag fetches them): " +
                JoinNames(missing));
        }
        total.damaged += static_cast<int>(result.damaged.size());
        // Saves what CheckCachedBundles changed through RecordVerified and Forget, once per
        // package. A failed save is reported but does not add to the damage count.
        if (!cache.SaveIndex(error)) say("package " + package + ": " + error);
        say("package " + package + " version " + saved.versionFile.packageVersion + ": bundles intact " +
            std::to_string(result.intact.size()) + ", damaged " + std::to_string(result.damaged.size()) +
            ", built in " + std::to_string(builtin) + ", not downloaded " + std::to_string(missing.size()));
    }
    return total;
}

}  // namespace tessary
