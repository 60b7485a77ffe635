#pragma once
// Downloads the bundles a package is missing (for a set of tags) into its cache.
//
// Created by AssetPackage::CreateResourceDownloader with the list fixed at that
// moment: bundles of the tags (and what they depend on) that are neither in the
// cache with the right size and CRC-32 nor built in. BeginDownload starts the
// transfers (on the web worker, verified and renamed into the cache by
// FileDownloader) and puts the operation into the service loop; the
// notifications below arrive on the main thread during AssetPackageService::Update.
// Files that completed are recorded in the cache index even when others fail,
// so a retry with a new downloader fetches only what is still missing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assetpkg/AsyncOperation.h"

namespace tessary {

class FileDownloader;
struct PackageCore;

class ResourceDownloaderOperation : public AsyncOperationBase {
public:
    struct File {
        std::string fileName;
        uint64_t size = 0;
        uint32_t crc32 = 0;
        std::string sha256;
    };

    ResourceDownloaderOperation(std::shared_ptr<PackageCore> core, std::vector<File> files, int maxConcurrent,
                                int retryCount, double timeoutSeconds);
    ~ResourceDownloaderOperation() override;

    const std::string& PackageName() const { return packageName_; }
    int TotalDownloadCount() const;
    uint64_t TotalDownloadBytes() const;
    int CurrentDownloadCount() const;
    uint64_t CurrentDownloadBytes() const;
    // The bundle file names fetched so far.
    const std::vector<std::string>& DownloadedNames() const;

    // Starts once; a downloader with no file succeeds in the next loop step.
    void BeginDownload();
    void CancelDownload();

    std::function<void(int totalCount, int currentCount, uint64_t totalBytes, uint64_t currentBytes)>
        onDownloadProgress;
    std::function<void(const std::string& fileName, const std::string& error)> onDownloadError;
    std::function<void(const std::string& fileName, uint64_t sizeBytes)> onStartDownloadFile;
    std::function<void(bool succeed)> onDownloadOver;

protected:
    void InternalOnStart() override {}
    void InternalOnUpdate() override;
    void InternalOnAbort() override;

private:
    void RecordDownloaded();
    void End(bool succeed, std::string error);

    std::shared_ptr<PackageCore> core_;
    std::string packageName_;
    std::vector<File> files_;
    uint64_t totalBytes_ = 0;
    int maxConcurrent_;
    int retryCount_;
    double timeoutSeconds_;
    bool begun_ = false;
    bool ended_ = false;
    std::unique_ptr<FileDownloader> downloader_;
    std::string startError_;
    std::vector<std::string> noNames_;
};

}  // namespace tessary
