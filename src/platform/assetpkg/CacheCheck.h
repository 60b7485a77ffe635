#pragma once
// Byte-for-byte checks of the content cache: the cached bundles of a version read in full and
// compared with its manifest. The normal path trusts size and time and checks a bundle's CRC-32 when
// it is first opened in a run; these checks are for an offline start (which has no update to repair
// what it finds) and for support (`tessary-client --verify-cache`).
#include <functional>
#include <string>
#include <vector>

#include "platform/assetpkg/PackageCache.h"
#include "platform/assetpkg/PackageManifest.h"

namespace tessary {

struct CacheCheckResult {
    std::vector<std::string> intact;   // cached with the manifest's size and CRC-32 (file names)
    std::vector<std::string> damaged;  // wrong size or checksum, unreadable, or not a file: removed
    std::vector<std::string> absent;   // named by the manifest but not in the cache
};

// Checks every bundle of `manifest` in the cache; damaged files are removed from the folder and the
// index (the caller saves the index), intact ones are recorded as verified.
CacheCheckResult CheckCachedBundles(PackageCache& cache, const PackageManifest& manifest);

struct CacheVerification {
    int packages = 0;  // package folders found
    int damaged = 0;   // damaged files removed, plus unusable saved versions
};

// Checks the saved version of every package cached under `writableFolder` (its ContentCache folder),
// telling `say` one line per finding and one summary line per package. A bundle that is not cached
// counts as built in when the built-in content folder (`builtinFolder`, as the package service
// settings name it) ships a file of its name and size.
CacheVerification VerifyContentCaches(const std::string& writableFolder, const std::string& builtinFolder,
                                      const std::function<void(const std::string&)>& say);

}  // namespace tessary
