/*
 * Runs a list of downloads as a state machine shared by several worker threads. Begin queues file
 * indexes and wakes the shards; Pump fills a shard's free slots, StartAttempt turns an index into
 * a running transfer, and its end comes back through OnTransferEnd to FileSucceeded or
 * AttemptFailed, which pump again. mutex_ covers that state, while a shard's transfers and timers
 * are handled on its own thread. Once stopped_ is set nothing new starts, and a batch that ran
 * reports Over after the flush in EndBatch.
 */
#include "platform/web/detail/DownloadBatch.h"

#include <algorithm>
#include <thread>

#include "platform/log/Log.h"
#include "platform/web/detail/DurableFiles.h"

namespace tessary::webdetail {
namespace {

// How often a file whose destination another transfer holds looks again.
constexpr double kBusyPollSeconds = 0.02;

// By default half the cores, kept within 1 to 4: 6 cores give 3, 16 give 4, and an unknown count
// (0) gives 1. The last clamp needs maxConcurrent to be at least 1, which the constructor ensures
// first.
int ShardsFor(const DownloaderOptions& options) {
    int shards = options.workerThreads;
    if (shards <= 0) {
        unsigned cores = std::thread::hardware_concurrency();
        shards = std::clamp(static_cast<int>(cores / 2), 1, 4);
    }
    return std::clamp(shards, 1, options.maxConcurrent);
}

}  // namespace

DownloadBatch::DownloadBatch(const std::vector<DownloadFile>& files, DownloaderOptions options)
    : files_(files), options_(options), states_(files.size()), random_(std::random_device{}()) {
    options_.maxConcurrent = std::max(1, options_.maxConcurrent);
    options_.retryCount = std::max(0, options_.retryCount);
    int count = ShardsFor(options_);
    for (int k = 0; k < count; ++k) {
        auto shard = std::make_unique<Shard>();
        // The first shards take the remainder: 10 slots over 4 shards become 3, 3, 2 and 2.
        shard->capacity = options_.maxConcurrent / count + (k < options_.maxConcurrent % count ? 1 : 0);
        shards_.push_back(std::move(shard));
    }
}

DownloadBatch::~DownloadBatch() {
    Cancel();
    for (auto& shard : shards_) shard->worker.Stop();
}

void DownloadBatch::Begin() {
    {
        std::lock_guard lock(mutex_);
        std::unordered_set<std::string> destinations;
        for (const DownloadFile& file : files_) {
            if (!destinations.insert(file.destinationPath).second) {
                stopped_ = true;
                Push({Event::Kind::Over,
                      {},
                      "two files share the destination " + file.destinationPath,
                      0,
                      0,
                      0,
                      false});
                return;
            }
        }
        if (files_.empty()) {
            stopped_ = true;
            Push({Event::Kind::Over, {}, {}, 0, 0, 0, true});
            return;
        }
        for (size_t i = 0; i < files_.size(); ++i) pending_.push_back(i);
    }
    for (int k = 0; k < ShardCount(); ++k) {
        shards_[k]->worker.Post([this, k] {
            std::lock_guard lock(mutex_);
            Pump(k);
        });
    }
}

void DownloadBatch::Cancel() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = cancelled_ = true;
        pending_.clear();
    }
    // mutex_ is free again here: each task takes it itself, so waiting for one while holding it
    // would deadlock. With the flags already set, transfers that end meanwhile start nothing new.
    for (int k = 0; k < ShardCount(); ++k) {
        shards_[k]->worker.RunSync([this, k] {
            std::lock_guard lock(mutex_);
            StopShard(k);
            shards_[k]->finished.clear();
        });
    }
}

std::vector<DownloadBatch::Event> DownloadBatch::TakeEvents() {
    std::vector<Event> events;
    std::lock_guard lock(eventMutex_);
    events.swap(events_);
    return events;
}

// Called with mutex_ held, which protects cancelled_. The lock order is mutex_, then eventMutex_;
// TakeEvents takes only the second, so collecting events does not wait for scheduling.
void DownloadBatch::Push(Event event) {
    if (cancelled_) return;
    std::lock_guard lock(eventMutex_);
    events_.push_back(std::move(event));
}

void DownloadBatch::Pump(int k) {
    if (pumping_) return;  // a file that finished at once is picked up by the loop below
    pumping_ = true;
    Shard& shard = *shards_[k];
    while (!stopped_ && shard.active < shard.capacity && !pending_.empty()) {
        size_t index = pending_.front();
        pending_.pop_front();
        StartAttempt(index, k);
    }
    pumping_ = false;
    // Checked after the loop because nested calls return early, so the loop itself may have
    // completed the last file. Setting stopped_ makes the batch end only once.
    if (!stopped_ && completed_ == static_cast<int>(files_.size())) {
        stopped_ = true;
        EndBatch(k, true, {});
    }
}

void DownloadBatch::StartAttempt(size_t index, int k) {
    const DownloadFile& file = files_[index];
    FileState& state = states_[index];
    // Counts from 0: attempt 0 uses the main address, 1 the fallback if there is one, 2 the main
    // address again.
    int attempt = state.attempts++;
    if (!state.started) {
        state.started = true;
        Push({Event::Kind::StartFile, file.name, {}, file.size, 0, 0, false});
    }
    // The fallback address takes every second attempt, starting with the first retry.
    bool useFallback = !file.fallbackUrl.empty() && attempt % 2 == 1;
    FileTransfer::Listener& listener = *this;
    auto transfer = std::make_unique<FileTransfer>(file, index, useFallback ? file.fallbackUrl : file.url,
                                                   options_.timeoutSeconds, listener);
    // Only a file that waited may take an existing destination as its result; otherwise what lies
    // there is not consulted.
    if (state.waited) transfer->AcceptCompleteDestination();
    std::string error;
    switch (transfer->Prepare(error, knownFolders_)) {
        case FileTransfer::Prepared::AlreadyComplete:
            FileSucceeded(index, k);
            return;
        case FileTransfer::Prepared::Busy:
            --state.attempts;  // waiting is no attempt
            WaitForOtherTransfer(index, k);
            return;
        case FileTransfer::Prepared::Failed:
            // Prepare may have counted a resumed part before failing; the bytes are taken back so
            // that the next attempt can count them again.
            AddLiveBytes(-static_cast<int64_t>(transfer->CountedBytes()));
            AttemptFailed(index, k, error);
            return;
        case FileTransfer::Prepared::Ready:
            break;
    }
    Shard& shard = *shards_[k];
    if (!shard.worker.Add(transfer.get(), error)) {
        transfer->Abort();
        AddLiveBytes(-static_cast<int64_t>(transfer->CountedBytes()));
        AttemptFailed(index, k, error);
        return;
    }
    state.shard = k;
    state.transfer = std::move(transfer);
    ++shard.active;
}

void DownloadBatch::OnTransferEnd(FileTransfer& transfer, bool succeeded, const std::string& error) {
    std::lock_guard lock(mutex_);
    size_t index = transfer.Index();
    FileState& state = states_[index];
    int k = state.shard;
    Shard& shard = *shards_[k];
    shard.finished.clear();  // earlier ended transfers; the calling one stays alive until the next end
    --shard.active;
    // If the part is kept, the next Prepare adds its bytes again: 3 MB received means -3 MB now
    // and +3 MB on resuming.
    if (!succeeded) AddLiveBytes(-static_cast<int64_t>(transfer.CountedBytes()));
    shard.finished.push_back(std::move(state.transfer));
    state.shard = -1;
    if (stopped_) return;  // the batch ended meanwhile: nothing more is reported
    if (succeeded) {
        FileSucceeded(index, k);
    } else {
        AttemptFailed(index, k, error);
    }
}

void DownloadBatch::AddLiveBytes(int64_t delta) {
    // A negative delta becomes a huge unsigned value and the addition wraps around: 10 plus the
    // converted -4 is 6.
    liveBytes_.fetch_add(static_cast<uint64_t>(delta), std::memory_order_relaxed);
}

void DownloadBatch::FileSucceeded(size_t index, int k) {
    ++completed_;
    states_[index].done = true;
    Push({Event::Kind::FileDone, files_[index].name, {}, 0, completed_, LiveBytes(), true});
    Pump(k);
}

void DownloadBatch::AttemptFailed(size_t index, int k, const std::string& error) {
    if (stopped_) return;
    const DownloadFile& file = files_[index];
    FileState& state = states_[index];
    int attempts = 1 + options_.retryCount;
    Log::WarningF("download of {0} failed (attempt {1} of {2}): {3}", file.name, state.attempts, attempts,
                  error);
    if (state.attempts >= attempts) {
        FailBatch(index, k, error);
        return;
    }
    // The shard number lets StopShard find and cancel the timer. When it fires, the file goes to
    // the front of the shared queue, ahead of files not started yet, and any shard may take it.
    state.shard = k;
    state.timer = shards_[k]->worker.AddTimer(BackoffSeconds(state.attempts), [this, index, k] {
        std::lock_guard lock(mutex_);
        states_[index].timer = 0;
        states_[index].shard = -1;
        if (stopped_) return;
        pending_.push_front(index);
        Pump(k);
    });
    Pump(k);
}

void DownloadBatch::FailBatch(size_t index, int k, const std::string& error) {
    const DownloadFile& file = files_[index];
    stopped_ = true;
    pending_.clear();
    // The owner reports the failure (FileError): it knows what the file was for.
    Push({Event::Kind::FileError, file.name, error, 0, 0, 0, false});
    std::string batchError = file.name + ": " + error;
    StopShard(k);
    // The other shards stop their own transfers; the last one to finish reports the end.
    stopsLeft_ = ShardCount() - 1;
    if (stopsLeft_ == 0) {
        EndBatch(k, false, batchError);
        return;
    }
    // Each shard has to stop its transfers on its own thread, hence one task per shard. With 4
    // shards stopsLeft_ starts at 3, and the task that brings it to 0 ends the batch.
    for (int j = 0; j < ShardCount(); ++j) {
        if (j == k) continue;
        shards_[j]->worker.Post([this, j, batchError] {
            std::lock_guard lock(mutex_);
            StopShard(j);
            if (--stopsLeft_ == 0) EndBatch(j, false, batchError);
        });
    }
}

void DownloadBatch::EndBatch(int k, bool succeeded, std::string error) {
    // Collected while the lock is held, so the flush needs no file state. A failed batch flushes
    // its finished files too, but keeps its original error.
    std::vector<std::string> paths;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (states_[i].done) paths.push_back(files_[i].destinationPath);
    }
    // Later on this shard's thread and outside the lock: the flush may take a while.
    shards_[k]->worker.Post([this, paths = std::move(paths), succeeded, error = std::move(error)]() mutable {
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
        }
        std::string flushError;
        if (!SyncFiles(paths, flushError) && succeeded) {
            succeeded = false;
            error = flushError;
        }
        std::lock_guard lock(mutex_);
        Push({Event::Kind::Over, {}, error, 0, 0, 0, succeeded});
    });
}

void DownloadBatch::StopShard(int k) {
    Shard& shard = *shards_[k];
    for (FileState& state : states_) {
        // The transfer whose end led here through FailBatch already has shard -1, so it is skipped
        // and its bytes are not subtracted twice.
        if (state.shard != k) continue;
        if (state.timer) {
            shard.worker.CancelTimer(state.timer);
            state.timer = 0;
        }
        if (state.transfer) {
            // Detached from the worker first, so that no data arrives once Abort has closed the
            // part.
            shard.worker.Remove(state.transfer.get());
            state.transfer->Abort();
            AddLiveBytes(-static_cast<int64_t>(state.transfer->CountedBytes()));
            shard.finished.push_back(std::move(state.transfer));
            --shard.active;
        }
        state.shard = -1;
    }
}

void DownloadBatch::WaitForOtherTransfer(size_t index, int k) {
    FileState& state = states_[index];
    if (!state.waited) {
        state.waited = true;
        Log::InfoF("download of {0} waits for another transfer of {1}", files_[index].name,
                   files_[index].destinationPath);
    }
    // Polled: the other transfer may belong to another downloader, which has its own threads.
    state.shard = k;
    state.timer = shards_[k]->worker.AddTimer(kBusyPollSeconds, [this, index, k] {
        std::lock_guard lock(mutex_);
        states_[index].timer = 0;
        states_[index].shard = -1;
        if (stopped_) return;
        pending_.push_front(index);
        Pump(k);
    });
}

// Doubles with each failed attempt up to a factor of 16, then varies by half either way: with a
// base of 1 second the third failure gives 4, so 2 to 6 seconds. The spread keeps files that
// failed together from retrying together. The attempt number must be at least 1 for the shift to
// be valid.
double DownloadBatch::BackoffSeconds(int attempt) {
    double base = std::max(0.0, options_.retryBackoffSeconds);
    double factor = static_cast<double>(1 << std::min(attempt - 1, 4));
    std::uniform_real_distribution<double> jitter(0.5, 1.5);
    return base * factor * jitter(random_);
}

}  // namespace tessary::webdetail
