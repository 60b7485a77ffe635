// The operations that talk to the repository: the newest version, and a manifest version.
#include <chrono>

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/PackageCore.h"
#include "platform/assetpkg/PackageOperations.h"
#include "platform/assetpkg/PathRules.h"
#include "platform/web/WebClient.h"

namespace tessary {

namespace {

// The client's own error text wins; the status is named only when there is none, as in "HTTP
// status 404".
std::string DescribeFailure(const HttpResponse& response) {
    if (!response.error.empty()) return response.error;
    return "HTTP status " + std::to_string(response.status);
}

// Adds the current time in milliseconds as parameter t, joined with '&' when the address already
// has a query, so that existing parameters survive.
std::string WithTimeStamp(const std::string& url) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return url + (url.find('?') == std::string::npos ? "?t=" : "&t=") + std::to_string(ms);
}

// One GET of a repository file, from the main address and then, after a failure, the fallback.
// `accept` checks an answer; a refused answer counts as a failure of that address.
class RepositoryFetch {
public:
    using Accept = std::function<bool(const std::string& body, std::string& error)>;

    RepositoryFetch() = default;
    // The request's callback holds this object's address, and a copy would also cancel a request
    // it did not start.
    RepositoryFetch(const RepositoryFetch&) = delete;
    RepositoryFetch& operator=(const RepositoryFetch&) = delete;

    // Starts the fetch and returns; the owner then polls IsDone and asks Succeeded. An object can
    // be used again: the manifest update fetches the version file and then the manifest with the
    // same one, so everything left from the earlier fetch is cancelled or reset first.
    void Begin(IRemoteServices& remote, const std::string& fileName, bool timeStamp, double timeoutSeconds,
               uint64_t maxBytes, Accept accept) {
        Cancel();
        done_ = succeeded_ = false;
        error_.clear();
        urls_ = {remote.GetRemoteMainURL(fileName), remote.GetRemoteFallbackURL(fileName)};
        if (urls_[1].empty())
            urls_[1] = urls_[0];  // the same address again still rides out a transient failure
        timeStamp_ = timeStamp;
        accept_ = std::move(accept);
        options_.timeoutSeconds = timeoutSeconds;
        options_.maxBodyBytes = maxBytes;
        attempt_ = 0;
        Send();
    }
    bool IsDone() const { return done_; }
    bool Succeeded() const { return succeeded_; }
    // May be non-empty after a success, when the main address failed and the fallback answered, so
    // Succeeded decides the outcome and not this text.
    const std::string& Error() const { return error_; }
    void Cancel() {
        if (requestId_ != 0) WebClient::Default().Cancel(requestId_);
        requestId_ = 0;
    }
    // A pending callback would use this object after its end, so the request is cancelled first.
    ~RepositoryFetch() { Cancel(); }

private:
    void Send() {
        // The stamp is taken anew for each attempt, while error texts name the plain address.
        const std::string url = timeStamp_ ? WithTimeStamp(urls_[attempt_]) : urls_[attempt_];
        assetlog::Info("request " + url);
        requestId_ = WebClient::Default().Get(url, options_, [this](const HttpResponse& response) {
            // Cleared before anything else, because Send below stores the id of the second request
            // here; clearing it later would lose that id and Cancel could not reach the request.
            requestId_ = 0;
            std::string why;
            if (!response.Ok()) {
                why = DescribeFailure(response);
            } else if (accept_(response.body, why)) {
                succeeded_ = true;
                done_ = true;
                return;
            }
            why = urls_[attempt_] + ": " + why;
            // Both failures are kept, joined by "; ", so the final message shows what went wrong
            // at each address.
            error_ = error_.empty() ? why : error_ + "; " + why;
            // There are two addresses, so attempt_ goes from 0 to 1 for the fallback and to 2 when
            // that fails too, which ends the fetch.
            if (++attempt_ < urls_.size()) {
                assetlog::Warning(why + "; requesting it again");
                Send();
            } else {
                done_ = true;
            }
        });
    }

    std::vector<std::string> urls_;
    bool timeStamp_ = false;
    Accept accept_;
    HttpRequestOptions options_;
    size_t attempt_ = 0;
    uint64_t requestId_ = 0;
    bool done_ = false;
    bool succeeded_ = false;
    std::string error_;
};

}  // namespace

// The fetch and what its check parsed. The version file may hold a refused answer's data until the
// fetch succeeds, so it is read only after that.
struct RequestPackageVersionOperation::Remote {
    RepositoryFetch fetch;
    bool started = false;
    PackageVersionFile versionFile;
};

RequestPackageVersionOperation::RequestPackageVersionOperation(std::shared_ptr<PackageCore> core,
                                                               bool appendTimeTicks, double timeoutSeconds)
    : core_(std::move(core)),
      appendTimeTicks_(appendTimeTicks),
      timeoutSeconds_(timeoutSeconds),
      remote_(std::make_unique<Remote>()) {}

// Defined here, where Remote is complete; the unique_ptr in the header could not delete a type
// that is only declared.
RequestPackageVersionOperation::~RequestPackageVersionOperation() = default;

void RequestPackageVersionOperation::InternalOnAbort() { remote_->fetch.Cancel(); }

void RequestPackageVersionOperation::InternalOnUpdate() {
    PackageCore& core = *core_;
    if (!core.IsInitialized()) {
        Finish(EOperationStatus::Failed, "package " + core.name + " is not initialised");
        return;
    }
    if (!core.IsOnline()) {
        packageVersion_ = core.manifest->packageVersion;
        Finish(EOperationStatus::Succeed);
        return;
    }
    Remote& r = *remote_;
    // Begin runs on the first update only; later updates just poll the fetch.
    if (!r.started) {
        r.started = true;
        r.fetch.Begin(*core.params.remoteServices, PackageVersionFile::FileName(core.name), appendTimeTicks_,
                      timeoutSeconds_, PackageVersionFile::kMaxFileSize,
                      [&r, &core](const std::string& body, std::string& error) {
                          if (!PackageVersionFile::Parse(body, r.versionFile, error)) return false;
                          // A well-formed version file of another package is refused too, which
                          // sends the request on to the fallback address.
                          if (r.versionFile.packageName != core.name) {
                              error = "the version file is for package " + r.versionFile.packageName;
                              return false;
                          }
                          return true;
                      });
    }
    if (!r.fetch.IsDone()) return;
    if (!r.fetch.Succeeded()) {
        Finish(EOperationStatus::Failed,
               "cannot get the newest version of package " + core.name + ": " + r.fetch.Error());
        return;
    }
    // Remembered so that a following manifest update to this version can skip its own request for
    // the version file. Set after success only, so a failed or aborted request keeps the earlier
    // value.
    core.remoteVersionFile = r.versionFile;
    packageVersion_ = r.versionFile.packageVersion;
    Finish(EOperationStatus::Succeed);
}

// State kept between updates. Begin goes to VersionFile only when the version file must be
// requested; both lead to the cache lookup, and Manifest means that the manifest download is
// running.
struct UpdatePackageManifestOperation::Remote {
    enum class Step { Begin, VersionFile, Manifest };
    Step step = Step::Begin;
    RepositoryFetch fetch;
    PackageVersionFile versionFile;
    std::string manifestText;
};

UpdatePackageManifestOperation::UpdatePackageManifestOperation(std::shared_ptr<PackageCore> core,
                                                               std::string version, bool autoSaveVersion,
                                                               double timeoutSeconds)
    : core_(std::move(core)),
      version_(std::move(version)),
      autoSave_(autoSaveVersion),
      timeoutSeconds_(timeoutSeconds),
      remote_(std::make_unique<Remote>()) {}

UpdatePackageManifestOperation::~UpdatePackageManifestOperation() = default;

// The active manifest stays as it was, because the package's manifest is replaced only in
// Activate.
void UpdatePackageManifestOperation::InternalOnAbort() { remote_->fetch.Cancel(); }

bool UpdatePackageManifestOperation::Activate(const std::string& text, const PackageVersionFile& versionFile,
                                              std::string& error) {
    PackageCore& core = *core_;
    // Checked before the package is touched, so a text that fails leaves the active manifest in
    // place.
    auto manifest = ParseVerifiedManifest(text, versionFile, core.name, error);
    if (!manifest) return false;
    // Stored before it becomes active; the version pointer is not touched.
    const std::string path = core.cache->ManifestPath(versionFile.manifestFileName);
    if (!FileExists(path) && !WriteFileAtomically(path, text, error)) return false;
    // The manifest, its version file and its path describe the same version and have to change
    // together.
    core.manifest = std::move(manifest);
    core.activeVersionFile = versionFile;
    core.activeManifestPath = path;
    // Cached assets belong to the old manifest; loads in progress finish on the one they began with.
    core.providers.clear();
    if (autoSave_ && !core.SavePackageVersion(error)) return false;
    return true;
}

// Each update moves on as far as it can without waiting. Preconditions are checked once in the
// Begin step; after that the steps run in order, and an unfinished fetch simply returns until the
// next update.
void UpdatePackageManifestOperation::InternalOnUpdate() {
    PackageCore& core = *core_;
    Remote& r = *remote_;
    std::string error;
    if (r.step == Remote::Step::Begin) {
        if (!core.IsInitialized()) {
            Finish(EOperationStatus::Failed, "package " + core.name + " is not initialised");
            return;
        }
        // Comes before the comparison with the active version: an empty version would otherwise
        // match the "" of a package without content and count as up to date.
        if (!IsSafeIdentifier(version_)) {
            Finish(EOperationStatus::Failed, "invalid package version '" + version_ + "'");
            return;
        }
        // Nothing to fetch, so this also succeeds offline; with autoSave_ the version still gets
        // persisted.
        if (core.manifest->packageVersion == version_) {
            if (autoSave_ && !core.SavePackageVersion(error)) {
                Finish(EOperationStatus::Failed, error);
            } else {
                Finish(EOperationStatus::Succeed);
            }
            return;
        }
        if (!core.IsOnline()) {
            Finish(EOperationStatus::Failed, "package " + core.name + " has only version '" +
                                                 core.manifest->packageVersion + "' offline, not " +
                                                 version_);
            return;
        }
        // The version file remembered by an earlier version request is enough when it names this
        // version; the code then goes straight to the cache lookup in the same update.
        if (core.remoteVersionFile && core.remoteVersionFile->packageVersion == version_) {
            r.versionFile = *core.remoteVersionFile;
        } else {
            r.step = Remote::Step::VersionFile;
            // Always sent with a time stamp, since a stale version file could name an older
            // version than the one wanted.
            r.fetch.Begin(
                *core.params.remoteServices, PackageVersionFile::FileName(core.name), true, timeoutSeconds_,
                PackageVersionFile::kMaxFileSize,
                [this, &r, &core](const std::string& body, std::string& why) {
                    if (!PackageVersionFile::Parse(body, r.versionFile, why)) return false;
                    // A version file names one version. If the main address offers another than
                    // the wanted one, that counts as its failure and the fallback is asked, which
                    // may already have the right one.
                    if (r.versionFile.packageName != core.name || r.versionFile.packageVersion != version_) {
                        why = "the repository offers " + r.versionFile.packageName + " version " +
                              r.versionFile.packageVersion + ", not " + version_;
                        return false;
                    }
                    return true;
                });
            return;
        }
    }
    if (r.step == Remote::Step::VersionFile) {
        if (!r.fetch.IsDone()) return;
        if (!r.fetch.Succeeded()) {
            Finish(EOperationStatus::Failed,
                   "cannot get the version file of " + version_ + ": " + r.fetch.Error());
            return;
        }
    }
    // Reached once, either from Begin with a remembered version file or after the version file has
    // arrived; the step is set to Manifest before the download starts.
    if (r.step != Remote::Step::Manifest) {
        // A verified copy in the cache saves the download.
        const std::string cached = core.cache->ManifestPath(r.versionFile.manifestFileName);
        std::string text;
        if (FileExists(cached) && ReadFileCapped(cached, PackageManifest::kMaxFileSize, text, error) &&
            Activate(text, r.versionFile, error)) {
            Finish(EOperationStatus::Succeed);
            return;
        }
        // A cached copy that cannot be used is no failure of the operation: its error is dropped
        // and the manifest is downloaded.
        error.clear();
        r.step = Remote::Step::Manifest;
        const PackageVersionFile versionFile = r.versionFile;
        // Sent without a time stamp: the answer is checked against the version file's size and
        // SHA-256, so an outdated copy is refused anyway.
        r.fetch.Begin(*core.params.remoteServices, versionFile.manifestFileName, false, timeoutSeconds_,
                      PackageManifest::kMaxFileSize,
                      [&r, &core, versionFile](const std::string& body, std::string& why) {
                          // Verified here as well as in Activate, so that a damaged answer leads
                          // to the fallback address instead of failing the operation. The text is
                          // kept rather than the parsed manifest because Activate stores it in the
                          // cache.
                          if (!ParseVerifiedManifest(body, versionFile, core.name, why)) return false;
                          r.manifestText = body;
                          return true;
                      });
        return;
    }
    if (!r.fetch.IsDone()) return;
    if (!r.fetch.Succeeded()) {
        Finish(EOperationStatus::Failed,
               "cannot get the manifest of version " + version_ + ": " + r.fetch.Error());
        return;
    }
    if (!Activate(r.manifestText, r.versionFile, error)) {
        Finish(EOperationStatus::Failed, "manifest of version " + version_ + ": " + error);
        return;
    }
    Finish(EOperationStatus::Succeed);
}

}  // namespace tessary
