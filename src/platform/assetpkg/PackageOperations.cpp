/*
 * Starts a package and clears unused files from its cache, as operations whose work is done in
 * InternalOnUpdate. Starting completes in a single update: it resets the shared PackageCore, opens
 * the cache, reads the downloaded and the built-in version and makes one of them active. Clearing
 * lists the files that neither the active nor the persisted version needs, then deletes them in
 * batches over as many updates as it takes. It depends on the state that starting leaves in the
 * core, and has nothing to do before that has succeeded.
 */
#include "platform/assetpkg/PackageOperations.h"

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/LocalVersion.h"
#include "platform/assetpkg/PackageCore.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

// Bounds the time one update spends deleting. 450 files take three updates: 200, 200 and 50.
constexpr size_t kDeletesPerStep = 200;

}  // namespace

// Goes from cheap to costly: size, then hash, then parsing, so text that differs from what the
// version file describes is never parsed. The last test is still needed, because a manifest of
// another package can match its own version file perfectly; `packageName` is therefore the name
// the caller expects.
std::shared_ptr<PackageManifest> ParseVerifiedManifest(const std::string& text,
                                                       const PackageVersionFile& versionFile,
                                                       const std::string& packageName, std::string& error) {
    if (text.size() != versionFile.manifestSize) {
        error = "manifest is " + std::to_string(text.size()) + " bytes, its version file says " +
                std::to_string(versionFile.manifestSize) + " (truncated or replaced?)";
        return nullptr;
    }
    if (Sha256Hex(text.data(), text.size()) != versionFile.manifestSha256) {
        error = "manifest fails its SHA-256 check";
        return nullptr;
    }
    auto manifest = PackageManifest::Parse(text, error);
    if (!manifest) return nullptr;
    if (manifest->packageName != packageName || manifest->packageVersion != versionFile.packageVersion) {
        error = "manifest is for " + manifest->packageName + " " + manifest->packageVersion + ", expected " +
                packageName + " " + versionFile.packageVersion;
        return nullptr;
    }
    return manifest;
}

// A non-empty `refusal` makes the operation fail in its first update, so the caller gets the
// reason through the usual operation result.
InitializationOperation::InitializationOperation(std::shared_ptr<PackageCore> core,
                                                 InitializeParameters parameters, std::string refusal)
    : core_(std::move(core)), parameters_(std::move(parameters)), refusal_(std::move(refusal)) {}

void InitializationOperation::InternalOnUpdate() {
    // A refused start leaves the core untouched, so whatever state the package already has stays
    // in force.
    if (!refusal_.empty()) {
        assetlog::Error(refusal_);
        Finish(EOperationStatus::Failed, refusal_);
        return;
    }
    std::string error;
    // Run sets core_->manifest on each path that returns true, which the log line below relies on.
    // Its version is empty after a first online start without content.
    if (Run(error)) {
        core_->initStatus = EOperationStatus::Succeed;
        core_->initError.clear();
        assetlog::Info("package " + core_->name + " initialised in play mode " +
                       std::to_string(static_cast<int>(parameters_.playMode)) + ", version '" +
                       core_->manifest->packageVersion + "'");
        Finish(EOperationStatus::Succeed);
    } else {
        core_->initStatus = EOperationStatus::Failed;
        core_->initError = error;
        // Drops a manifest that an earlier initialisation may have left, so a failed package does
        // not go on offering old assets.
        core_->manifest.reset();
        assetlog::Error("package " + core_->name + " failed to initialise: " + error);
        Finish(EOperationStatus::Failed, error);
    }
}

// Loads and open bundles go first, before the settings and the cache they were made with are
// replaced. Clearing verifiedThisRun makes files checked earlier be checked again.
bool InitializationOperation::Run(std::string& error) {
    PackageCore& core = *core_;
    core.Reset();
    core.params = parameters_;
    core.settings = AssetPackageService::Settings();
    core.activeVersionFile.reset();
    core.persistedVersionFile.reset();
    core.remoteVersionFile.reset();
    core.activeManifestPath.clear();
    core.cache.reset();
    core.verifiedThisRun.clear();

    const int mode = static_cast<int>(parameters_.playMode);
    // An enum can carry a number outside its named values. Such a mode would be neither simulated
    // nor online and would run on as an offline one, so it is refused here.
    if (mode < 0 || mode > 3) {
        error = "unknown play mode " + std::to_string(mode);
        return false;
    }
    // The name becomes part of file names below, so it must be checked before the first path is
    // built.
    if (!IsSafeIdentifier(core.name)) {
        error = "invalid package name '" + core.name + "'";
        return false;
    }
    // Simulation returns before the cache and the version files are touched: core.cache stays null
    // and there is no active version file.
    if (core.IsSimulation()) {
        if (!parameters_.simulatedManifest) {
            error = "play mode 0 needs a simulated manifest (AssetPackageService::SimulateBuild)";
            return false;
        }
        // With an error_code, is_directory answers false for an unreadable path instead of
        // throwing.
        std::error_code ec;
        if (core.settings.simulationSourceRoot.empty() ||
            !std::filesystem::is_directory(core.settings.simulationSourceRoot, ec)) {
            error = "play mode 0 needs the source folder holding Assets/ (simulationSourceRoot)";
            return false;
        }
        core.manifest = parameters_.simulatedManifest;
        return true;
    }
    if (core.IsOnline() && !parameters_.remoteServices) {
        error = "play mode " + std::to_string(mode) + " needs remote services";
        return false;
    }
    // Offline play can do without a writable folder; it then has just the built-in version to
    // choose from. Online modes need a place for downloads.
    if (!core.settings.writableDataFolder.empty()) {
        core.cache = std::make_unique<PackageCache>(core.CacheRoot());
        if (!core.cache->Open(error)) return false;
    } else if (core.IsOnline()) {
        error = "online play modes need a writable data folder for the cache";
        return false;
    }

    LoadedVersion persisted, builtin;
    bool hasPersisted = false, hasBuiltin = false;
    std::string why;
    if (core.cache) {
        hasPersisted = LoadLocalVersion(core.cache->VersionPointerPath(core.name),
                                        core.cache->ManifestFolder(), core.name, persisted, why);
        if (!hasPersisted && !why.empty()) {
            assetlog::Warning("the downloaded version of package " + core.name + " is unusable: " + why);
        }
    }
    if (!core.settings.builtinContentFolder.empty()) {
        const std::string folder = core.BuiltinFolder();
        hasBuiltin = LoadLocalVersion(JoinPath(folder, PackageVersionFile::FileName(core.name)), folder,
                                      core.name, builtin, why);
        if (!hasBuiltin && !why.empty()) {
            assetlog::Warning("the built-in version of package " + core.name + " is unusable: " + why);
        }
    }
    // Recorded even if the built-in version is chosen below, so that clearing the cache still
    // keeps the files of the downloaded one.
    if (hasPersisted) core.persistedVersionFile = persisted.versionFile;

    LoadedVersion* chosen = nullptr;
    if (hasPersisted && hasBuiltin) {
        // The downloaded version must be strictly newer: 8 against 7 picks it, 7 against 7 picks
        // the built-in one.
        chosen = ResourceVersionNumber(persisted.versionFile.packageVersion) >
                         ResourceVersionNumber(builtin.versionFile.packageVersion)
                     ? &persisted
                     : &builtin;
    } else if (hasPersisted) {
        chosen = &persisted;
    } else if (hasBuiltin) {
        chosen = &builtin;
    }
    // Offline, nothing can repair the downloaded version later: check its cached bundles now, and
    // play the built-in version instead when a damaged bundle of the downloaded one has no built-in copy.
    if (chosen == &persisted && !core.IsOnline()) {
        // The check has a lasting effect: damaged files are removed from the cache whichever
        // version is played in the end. A damaged file that a built-in copy replaces is not in
        // `lost`, so it does not force the switch.
        const std::vector<std::string> lost = core.CheckCachedBundlesNow(*persisted.manifest);
        if (!lost.empty()) {
            std::string names;
            for (const auto& name : lost) names += (names.empty() ? "" : ", ") + name;
            const std::string what = "the downloaded version " + persisted.versionFile.packageVersion +
                                     " of package " + core.name + " has damaged bundles (" + names +
                                     ", removed) and cannot be played offline";
            if (!hasBuiltin) {
                error = what + "; start online to download them again";
                return false;
            }
            assetlog::Warning(what + "; playing the built-in version " + builtin.versionFile.packageVersion);
            chosen = &builtin;
        }
    }
    if (chosen) {
        core.manifest = chosen->manifest;
        core.activeVersionFile = chosen->versionFile;
        core.activeManifestPath = chosen->manifestPath;
    } else if (core.IsOnline()) {
        // A first online start has no content yet. An empty manifest lets initialisation succeed,
        // so that a version can be requested and downloaded afterwards; lookups in it simply find
        // nothing.
        auto empty = std::make_shared<PackageManifest>();
        empty->packageName = core.name;
        core.manifest = std::move(empty);
    } else {
        error = "package " + core.name + " has no content: no built-in version in " +
                (core.settings.builtinContentFolder.empty() ? std::string("(no built-in folder set)")
                                                            : core.BuiltinFolder()) +
                " and no downloaded version";
        return false;
    }
    // Saved last, because the offline check above may have removed files from the cache.
    core.SaveCacheIndex();
    return true;
}

// The first update builds both lists and deletes the first batch; later ones continue at next_.
// With no cache, or before a successful start, it finishes as a success, not an error.
void ClearUnusedCacheFilesOperation::InternalOnUpdate() {
    PackageCore& core = *core_;
    if (!core.cache || !core.IsInitialized()) {
        Finish(EOperationStatus::Succeed);
        return;
    }
    if (!listed_) {
        listed_ = true;
        std::set<std::string> keepBundles, keepManifests;
        auto keep = [&](const PackageManifest& manifest) {
            for (const auto& b : manifest.bundles) keepBundles.insert(b.fileName);
        };
        keep(*core.manifest);
        if (core.activeVersionFile) keepManifests.insert(core.activeVersionFile->manifestFileName);
        if (core.persistedVersionFile) {
            keepManifests.insert(core.persistedVersionFile->manifestFileName);
            // When both name the same manifest, its bundles are already kept. They differ when the
            // built-in version was chosen at the start, or when a version is active but not yet
            // saved for the next start.
            if (!core.activeVersionFile ||
                core.persistedVersionFile->manifestFileName != core.activeVersionFile->manifestFileName) {
                // The version the next start uses must stay complete.
                LoadedVersion persisted;
                std::string error;
                if (LoadLocalVersion(core.cache->VersionPointerPath(core.name), core.cache->ManifestFolder(),
                                     core.name, persisted, error)) {
                    keep(*persisted.manifest);
                } else {
                    // Without this manifest it is unknown which bundles the next start needs, so
                    // the operation stops here, before anything has been deleted.
                    Finish(EOperationStatus::Failed, "cannot read the persisted manifest: " + error);
                    return;
                }
            }
        }
        for (const auto& name : core.cache->FileNames()) {
            if (!keepBundles.count(name)) bundleFiles_.push_back(name);
        }
        std::error_code ec;
        // If the folder cannot be opened, the iterator given an error_code starts at its end and
        // no manifests are listed.
        for (const auto& entry : std::filesystem::directory_iterator(core.cache->ManifestFolder(), ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file(ec) && !keepManifests.count(name)) manifestFiles_.push_back(name);
        }
    }
    const size_t total = bundleFiles_.size() + manifestFiles_.size();
    // next_ runs through both lists as if they were one, bundles first: with 3 bundle files,
    // position 5 is manifestFiles_[2].
    for (size_t n = 0; next_ < total && n < kDeletesPerStep; ++n, ++next_) {
        if (next_ < bundleFiles_.size()) {
            const std::string& name = bundleFiles_[next_];
            // deleted_ counts only files that were really removed; a file already gone is still
            // dropped from the cache's records.
            if (::unlink(core.cache->BundlePath(name).c_str()) == 0) ++deleted_;
            core.cache->Forget(name);
        } else {
            const std::string& name = manifestFiles_[next_ - bundleFiles_.size()];
            if (::unlink(core.cache->ManifestPath(name).c_str()) == 0) ++deleted_;
        }
    }
    // An empty list would divide zero by zero, so it reports full progress directly.
    SetProgress(total == 0 ? 1.0f : static_cast<float>(next_) / static_cast<float>(total));
    if (next_ >= total) {
        // The index is written once, after the last batch, not after each one.
        core.SaveCacheIndex();
        Finish(EOperationStatus::Succeed);
    }
}

}  // namespace tessary
