#pragma once
// The worker side of a FileDownloader: schedules the files of one batch over
// a few transfer threads and records what happens as events for the main
// thread.
//
//   pending ──► active on a shard (≤ its share of maxConcurrent) ──► done
//                 │ failed attempt
//                 ├──► back-off timer ──► front of pending   (attempts left)
//                 └──► batch failed: stop every shard, FileError, Over(false)
//
// Before Over, the files in place are flushed to disk in one pass (DurableFiles.h), so a version
// saved after Over(true) never names a file the disk does not hold.
//
// Receiving, writing and checksumming cost CPU per byte, so one thread caps
// the throughput; each shard is a TransferWorker (thread + libcurl multi with
// its own connection cache) holding a share of the slots. The scheduling
// state is shared under one lock, taken per file event (never per chunk).
// A file waiting out its back-off holds no slot, so the others go on.
//
// One file, one transfer: while another transfer in the process (of this batch's earlier attempt
// or of another downloader) holds a file's destination, the file waits, holding no slot and using
// no attempt, and looks again every few milliseconds. When it gets the destination and finds the
// file there complete and correct, it is done; otherwise it downloads (resuming what the other
// transfer left).
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/web/FileDownloader.h"
#include "platform/web/detail/FileTransfer.h"
#include "platform/web/detail/TransferWorker.h"

namespace tessary::webdetail {

class DownloadBatch : private FileTransfer::Listener {
public:
    struct Event {
        enum class Kind { StartFile, FileDone, FileError, Over };
        Kind kind = Kind::StartFile;
        std::string name;
        std::string error;
        uint64_t size = 0;   // StartFile: the file's size
        int count = 0;       // FileDone: files in place
        uint64_t bytes = 0;  // FileDone: bytes received
        bool succeeded = false;
    };

    // `files` must outlive the batch.
    DownloadBatch(const std::vector<DownloadFile>& files, DownloaderOptions options);
    // Stops every transfer (resumable parts stay) and the threads.
    ~DownloadBatch();
    DownloadBatch(const DownloadBatch&) = delete;
    DownloadBatch& operator=(const DownloadBatch&) = delete;

    void Begin();
    // Stops every transfer now and records nothing more; returns when no thread touches the files.
    void Cancel();

    // Any thread.
    std::vector<Event> TakeEvents();
    uint64_t LiveBytes() const { return liveBytes_.load(std::memory_order_relaxed); }
    int ShardCount() const { return static_cast<int>(shards_.size()); }

private:
    struct Shard {
        TransferWorker worker;
        int capacity = 0;
        int active = 0;
        std::vector<std::unique_ptr<FileTransfer>> finished;  // ended transfers, freed outside their Done()
    };
    struct FileState {
        int attempts = 0;
        bool started = false;
        bool done = false;  // in place at its destination
        bool waited = false;  // found its destination held by another transfer of this process
        int shard = -1;  // where its transfer or back-off timer lives
        uint64_t timer = 0;
        std::unique_ptr<FileTransfer> transfer;
    };

    // On shard `k`'s thread, with mutex_ held.
    void Pump(int k);
    void StartAttempt(size_t index, int k);
    void FileSucceeded(size_t index, int k);
    void AttemptFailed(size_t index, int k, const std::string& error);
    void WaitForOtherTransfer(size_t index, int k);
    void FailBatch(size_t index, int k, const std::string& error);
    void StopShard(int k);
    void EndBatch(int k, bool succeeded, std::string error);

    void OnTransferEnd(FileTransfer& transfer, bool succeeded, const std::string& error) override;
    void AddLiveBytes(int64_t delta) override;
    double BackoffSeconds(int attempt);
    void Push(Event event);

    const std::vector<DownloadFile>& files_;
    DownloaderOptions options_;

    std::mutex eventMutex_;
    std::vector<Event> events_;
    std::atomic<uint64_t> liveBytes_{0};

    std::mutex mutex_;  // guards everything below, and each shard's `active` and `finished`
    std::vector<FileState> states_;
    std::deque<size_t> pending_;
    int completed_ = 0;
    int stopsLeft_ = 0;  // shards still to stop before Over(false)
    bool stopped_ = false;
    bool cancelled_ = false;
    bool pumping_ = false;
    std::mt19937 random_;
    std::unordered_set<std::string> knownFolders_;

    std::vector<std::unique_ptr<Shard>> shards_;  // last: their threads start after everything above exists
};

}  // namespace tessary::webdetail
