#pragma once
// A verified batch download of files into a cache folder.
//
// Transfers run on the downloader's own transfer threads (libcurl multi,
// reused connections, at most maxConcurrent at once), so they are never paced
// by the frame rate; notifications wait until the main thread calls Update().
//
// Each file is written to "<destinationPath>.part" and checked while written:
// its size must be exactly `size` (a longer answer is cut off at once), its
// CRC-32 `crc32` and, when given, its SHA-256 `sha256`. Only a complete and
// correct file is renamed to destinationPath. A file that fails is tried again
// `retryCount` more times after a short back-off with jitter, alternating with
// fallbackUrl when one is given.
//
// Resuming: when the server named a validator (a strong ETag, else
// Last-Modified), it is kept in "<destinationPath>.part.meta" beside the part.
// An interrupted transfer (cut connection, time-out, cancel, destruction)
// keeps its part, and the next attempt - in this run or a later one - asks for
// the rest with "Range: bytes=N-" and "If-Range". The appended bytes are taken
// only from a 206 answer whose Content-Range continues the part exactly; a 200
// answer starts the file over from zero. A part that failed its checks, a write
// error (disk full, no permission) or a refused answer removes the part.
//
// Durability: before the batch reports its end, every file in place is
// flushed to disk in one pass (its data, then its folder's entry), so a
// version saved after onDownloadOver(true) never names a file that a power cut
// could lose; a failed flush ends the batch as failed.
//
// Outcome: when every file is in place, onDownloadOver(true). When one file
// fails all its attempts, the other transfers stop (keeping resumable parts),
// then onDownloadError(name, error) and onDownloadOver(false) follow, with
// Error() set. CancelDownload() ends the batch at once, as failed, without
// further notifications. All notifications run inside Update() on the main
// thread, in the order the events happened; a callback may destroy the
// downloader.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

struct DownloadFile {
    std::string name;  // reported in notifications
    std::string url;
    std::string fallbackUrl;  // optional
    std::string destinationPath;
    uint64_t size = 0;   // exact size in bytes (always checked)
    uint32_t crc32 = 0;  // zlib CRC-32 of the whole file (always checked; 0 for an empty file)
    std::string sha256;  // lowercase hex; empty = not checked
};

struct DownloaderOptions {
    int maxConcurrent = 10;
    int retryCount = 3;          // further attempts per failed file
    double timeoutSeconds = 60;  // connect time-out, and longest time without receiving data
    double retryBackoffSeconds =
        0.5;  // first back-off; doubles per attempt (jittered 0.5x to 1.5x), capped at 16x
    // Transfer threads sharing the maxConcurrent slots (receiving and checksumming cost CPU per byte);
    // 0 = half the cores, at most 4.
    int workerThreads = 0;
};

class FileDownloader {
public:
    FileDownloader(std::vector<DownloadFile> files, DownloaderOptions options);
    // Stops the transfers; their resumable parts stay for a later run. No notification follows.
    ~FileDownloader();
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    int TotalDownloadCount() const;
    uint64_t TotalDownloadBytes() const;
    // Files in place and bytes received, as of the last Update().
    int CurrentDownloadCount() const;
    uint64_t CurrentDownloadBytes() const;

    // Starts the transfers on the transfer threads; a second call does nothing.
    void BeginDownload();
    // Stops everything now: IsDone() becomes true, Succeeded() false, Error() "download cancelled".
    void CancelDownload();
    // Main thread, once per frame: delivers the notifications of what happened since the last call.
    void Update();

    bool IsDone() const;
    bool Succeeded() const;
    std::string Error() const;
    const std::vector<std::string>& DownloadedNames() const;  // names of the files in place so far
    const std::vector<DownloadFile>& Files() const;

    std::function<void(int totalCount, int currentCount, uint64_t totalBytes, uint64_t currentBytes)>
        onDownloadProgress;
    std::function<void(const std::string& fileName, const std::string& error)> onDownloadError;
    std::function<void(const std::string& fileName, uint64_t sizeBytes)> onStartDownloadFile;
    std::function<void(bool succeed)> onDownloadOver;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
