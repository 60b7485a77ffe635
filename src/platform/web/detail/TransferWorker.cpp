/*
 * Runs posted tasks, timers and libcurl transfers in turn on a single thread. Other threads reach
 * it through the task queue and the stop flag, both guarded by the mutex, and wake it from its
 * poll. The handle set and the timers have no lock, so they must be touched only on the worker
 * while it runs. Stopping lets queued tasks finish before the thread ends.
 */
#include "platform/web/detail/TransferWorker.h"

#include <algorithm>
#include <future>

#include "platform/log/Log.h"

namespace tessary::webdetail {

void EnsureCurlGlobalInit() {
    static std::once_flag once;
    // Runs once even when several threads arrive together; a failure is logged and not retried.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Log::Error("libcurl global initialisation failed");
        }
    });
}

TransferWorker::TransferWorker() {
    EnsureCurlGlobalInit();
    // Must exist before the thread starts, because the loop uses it at once.
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Loop(); });
    threadId_ = thread_.get_id();
}

TransferWorker::~TransferWorker() {
    // The thread has to be joined before the multi handle it uses is destroyed.
    Stop();
    curl_multi_cleanup(multi_);
}

void TransferWorker::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as the loop's exit test, so no task can slip into a queue
        // that nobody will empty.
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    curl_multi_wakeup(multi_);
}

void TransferWorker::RunSync(const std::function<void()>& task) {
    // Queueing from the worker and then waiting would block the very thread that has to run the
    // task.
    if (IsWorkerThread()) {
        task();
        return;
    }
    std::promise<void> finished;
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            // The loop only ends once the queue is empty, so a queued task always runs.
            tasks_.push_back([&] {
                task();
                finished.set_value();
            });
            queued = true;
        }
    }
    if (!queued) {
        task();  // stopped: the thread is gone and nothing else touches the owner's state
        return;
    }
    curl_multi_wakeup(multi_);
    finished.get_future().wait();
}

void TransferWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
}

bool TransferWorker::Add(Transfer* transfer, std::string& error) {
    CURL* easy = transfer->Easy();
    // DrainFinished gets back from the handle to its transfer through this pointer, so the
    // transfer must outlive its stay in the worker.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(transfer));
    CURLMcode code = curl_multi_add_handle(multi_, easy);
    if (code != CURLM_OK) {
        error = curl_multi_strerror(code);
        return false;
    }
    active_.insert(easy);
    return true;
}

void TransferWorker::Remove(Transfer* transfer) {
    CURL* easy = transfer->Easy();
    // The set guards the detach: removing a transfer twice, or one that has already finished, does
    // nothing.
    if (active_.erase(easy) > 0) curl_multi_remove_handle(multi_, easy);
}

uint64_t TransferWorker::AddTimer(double seconds, std::function<void()> fn) {
    uint64_t id = nextTimerId_++;
    auto delay =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    timerQueue_.emplace(Clock::now() + delay, id);
    timers_.emplace(id, std::move(fn));
    return id;
}

// The entry in timerQueue_ stays behind and is skipped or dropped once it reaches the front.
void TransferWorker::CancelTimer(uint64_t id) { timers_.erase(id); }

void TransferWorker::Loop() {
    for (;;) {
        RunTasks();
        {
            std::lock_guard lock(mutex_);
            // Tasks may post further tasks, so the queue is tested again here; leftovers get
            // another pass before the loop ends.
            if (stopping_ && tasks_.empty()) break;
        }
        FireDueTimers();
        int running = 0;
        curl_multi_perform(multi_, &running);
        DrainFinished();
        long timeout = PollTimeoutMs();
        if (timeout > 0) curl_multi_poll(multi_, nullptr, 0, static_cast<int>(timeout), nullptr);
    }
    for (CURL* easy : active_) curl_multi_remove_handle(multi_, easy);
    active_.clear();
    timers_.clear();
    timerQueue_.clear();
}

void TransferWorker::RunTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        // Swapping lets the tasks run without the lock, so they can call Post themselves without
        // deadlock.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
}

void TransferWorker::FireDueTimers() {
    auto now = Clock::now();
    while (!timerQueue_.empty() && timerQueue_.begin()->first <= now) {
        uint64_t id = timerQueue_.begin()->second;
        timerQueue_.erase(timerQueue_.begin());
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;  // cancelled
        // Both entries are gone before the call, so the callback is free to add or cancel timers.
        auto fn = std::move(it->second);
        timers_.erase(it);
        fn();
    }
}

void TransferWorker::DrainFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        // Copied out first, because the message does not survive removal of its handle.
        CURLcode result = msg->data.result;
        void* priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        curl_multi_remove_handle(multi_, easy);
        active_.erase(easy);
        if (priv) static_cast<Transfer*>(priv)->Done(result);
    }
}

long TransferWorker::PollTimeoutMs() {
    {
        std::lock_guard lock(mutex_);
        // Zero skips the poll, so new tasks or a stop are handled at once.
        if (!tasks_.empty() || stopping_) return 0;
    }
    long timeout = 1000;
    // Drop cancelled timers from the front so they do not shorten the wait.
    while (!timerQueue_.empty() && !timers_.count(timerQueue_.begin()->second))
        timerQueue_.erase(timerQueue_.begin());
    if (!timerQueue_.empty()) {
        // Rounded up so the loop does not spin just before a deadline: 0.4 ms left waits 1 ms, not
        // 0.
        auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(timerQueue_.begin()->first - Clock::now()).count();
        // An overdue timer gives 0; one 2500 ms away gives 1000, and the next pass works out the
        // rest.
        timeout = std::clamp<long>(static_cast<long>(wait), 0, timeout);
    }
    return timeout;
}

}  // namespace tessary::webdetail
