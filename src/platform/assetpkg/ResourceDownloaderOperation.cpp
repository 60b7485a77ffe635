/*
 * Downloads a fixed list of bundle files into a package's cache and announces the outcome once.
 * BeginDownload turns the list into a FileDownloader whose callbacks are relayed to the public
 * ones, then hands the operation to AssetPackageService, whose loop drives InternalOnUpdate. The
 * end can be reached through the downloader's onDownloadOver, the check after its Update,
 * CancelDownload or a failed start. These paths meet in End, where ended_ lets just the first one
 * through.
 */
#include "platform/assetpkg/ResourceDownloaderOperation.h"

#include <map>

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/PackageCore.h"
#include "platform/web/FileDownloader.h"

namespace tessary {

// core_ must stay declared before packageName_: the parameter has been moved from by then, so the
// name is read through the member.
ResourceDownloaderOperation::ResourceDownloaderOperation(std::shared_ptr<PackageCore> core,
                                                         std::vector<File> files, int maxConcurrent,
                                                         int retryCount, double timeoutSeconds)
    : core_(std::move(core)),
      packageName_(core_->name),
      files_(std::move(files)),
      maxConcurrent_(maxConcurrent),
      retryCount_(retryCount),
      timeoutSeconds_(timeoutSeconds) {
    for (const File& f : files_) totalBytes_ += f.size;
}

// Defaulted here because the header only forward-declares FileDownloader, and the unique_ptr needs
// the complete type to delete it.
ResourceDownloaderOperation::~ResourceDownloaderOperation() = default;

int ResourceDownloaderOperation::TotalDownloadCount() const { return static_cast<int>(files_.size()); }
uint64_t ResourceDownloaderOperation::TotalDownloadBytes() const { return totalBytes_; }
int ResourceDownloaderOperation::CurrentDownloadCount() const {
    return downloader_ ? downloader_->CurrentDownloadCount() : 0;
}
uint64_t ResourceDownloaderOperation::CurrentDownloadBytes() const {
    return downloader_ ? downloader_->CurrentDownloadBytes() : 0;
}
// noNames_ gives the returned reference something to refer to while there is no downloader.
const std::vector<std::string>& ResourceDownloaderOperation::DownloadedNames() const {
    return downloader_ ? downloader_->DownloadedNames() : noNames_;
}

void ResourceDownloaderOperation::BeginDownload() {
    if (begun_) return;
    begun_ = true;
    // The operation must already be owned by a shared_ptr, or shared_from_this has nothing to
    // share.
    auto self = std::static_pointer_cast<ResourceDownloaderOperation>(shared_from_this());
    if (!files_.empty()) {
        if (!core_->cache || !core_->params.remoteServices) {
            // The error is kept, not announced here: with no downloader_, InternalOnUpdate passes
            // it to End, the same path an empty list takes to succeed.
            startError_ = "package " + packageName_ + " cannot download (no cache folder or remote services)";
            AssetPackageService::StartOperation(self);
            return;
        }
        std::vector<DownloadFile> list;
        list.reserve(files_.size());
        for (const File& f : files_) {
            DownloadFile d;
            d.name = f.fileName;
            d.url = core_->params.remoteServices->GetRemoteMainURL(f.fileName);
            d.fallbackUrl = core_->params.remoteServices->GetRemoteFallbackURL(f.fileName);
            if (d.fallbackUrl == d.url) d.fallbackUrl.clear();
            d.destinationPath = core_->cache->BundlePath(f.fileName);
            d.size = f.size;
            d.crc32 = f.crc32;
            d.sha256 = f.sha256;
            list.push_back(std::move(d));
        }
        DownloaderOptions options;
        // Out-of-range settings are clamped: a concurrency of 0 and a retry count of -3 become 1
        // and 0.
        options.maxConcurrent = maxConcurrent_ > 0 ? maxConcurrent_ : 1;
        options.retryCount = retryCount_ >= 0 ? retryCount_ : 0;
        options.timeoutSeconds = timeoutSeconds_;
        downloader_ = std::make_unique<FileDownloader>(std::move(list), options);
        // Forwarded as they come; the end is handled in the loop step that saw it.
        downloader_->onDownloadProgress = [this](int tc, int cc, uint64_t tb, uint64_t cb) {
            // Capturing the raw this works because downloader_ is owned by this object. The public
            // callback is tested at call time, so it may also be set after BeginDownload.
            if (onDownloadProgress) onDownloadProgress(tc, cc, tb, cb);
        };
        downloader_->onDownloadError = [this](const std::string& name, const std::string& error) {
            assetlog::Error("download of " + name + " failed: " + error);
            if (onDownloadError) onDownloadError(name, error);
        };
        downloader_->onStartDownloadFile = [this](const std::string& name, uint64_t size) {
            if (onStartDownloadFile) onStartDownloadFile(name, size);
        };
        downloader_->onDownloadOver = [this](bool succeed) {
            End(succeed, succeed ? std::string() : downloader_->Error());
        };
        downloader_->BeginDownload();
    }
    AssetPackageService::StartOperation(self);
}

void ResourceDownloaderOperation::CancelDownload() {
    if (IsDone()) return;
    if (downloader_) downloader_->CancelDownload();
    // If the cancel above already reached End through onDownloadOver, this call does nothing and
    // the first result stands.
    End(false, "download cancelled");
}

void ResourceDownloaderOperation::InternalOnUpdate() {
    if (!downloader_) {
        End(startError_.empty(), startError_);
        return;
    }
    // The loop holds this operation while its step runs, so a callback may drop every other reference.
    downloader_->Update();
    // Update may have ended the operation through onDownloadOver already; this catches a
    // downloader that is done without having done so.
    if (!ended_ && downloader_->IsDone()) {
        End(downloader_->Succeeded(), downloader_->Succeeded() ? std::string() : downloader_->Error());
    }
}

// Records what was fetched and sets ended_, so a later End returns at once and sends no
// onDownloadOver.
void ResourceDownloaderOperation::InternalOnAbort() {
    if (downloader_) downloader_->CancelDownload();
    RecordDownloaded();
    ended_ = true;
}

// The downloader reports names alone, so the CRC is looked up in files_; a name that is not listed
// there is skipped. The index is saved once after the loop, not per file.
void ResourceDownloaderOperation::RecordDownloaded() {
    if (!downloader_ || !core_->cache) return;
    std::map<std::string, uint32_t> crcByName;
    for (const File& f : files_) crcByName[f.fileName] = f.crc32;
    for (const std::string& name : downloader_->DownloadedNames()) {
        auto it = crcByName.find(name);
        if (it != crcByName.end()) core_->cache->RecordVerified(name, it->second);
    }
    core_->SaveCacheIndex();
}

// ended_ is set first, so a nested call from a listener returns at once. The cache index and the
// status are updated before onDownloadOver, so its listener sees the finished state.
void ResourceDownloaderOperation::End(bool succeed, std::string error) {
    if (ended_) return;
    ended_ = true;
    RecordDownloaded();
    Finish(succeed ? EOperationStatus::Succeed : EOperationStatus::Failed, std::move(error));
    if (onDownloadOver) onDownloadOver(succeed);
}

}  // namespace tessary
