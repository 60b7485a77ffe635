#pragma once
// One worker thread driving a libcurl multi handle: the transfer engine under
// WebClient and FileDownloader. Internal to platform/web (it includes curl).
//
//   other threads ── Post(task) ──► task queue ─┐
//                                               ▼
//   worker loop:  run tasks → fire due timers → curl_multi_perform
//                 → Done() of finished transfers → poll (woken by Post)
//
// Every transfer added to one worker shares the multi handle's connection
// cache, so consecutive requests to the same host reuse connections. Transfers,
// timers and Done() calls live on the worker thread only; the owner of a
// transfer removes it (Remove) or receives exactly one Done().
#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessary::webdetail {

// Calls curl_global_init once per process, before the first handle is made.
void EnsureCurlGlobalInit();

class TransferWorker {
public:
    class Transfer {
    public:
        virtual ~Transfer() = default;
        virtual CURL* Easy() const = 0;
        // Worker thread; the handle has already left the multi handle. The transfer may be
        // destroyed by its owner during this call, so nothing touches it afterwards.
        virtual void Done(CURLcode result) = 0;
    };

    TransferWorker();
    ~TransferWorker();  // Stop()
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Any thread. Tasks run on the worker in the order posted; after Stop() they are dropped.
    void Post(std::function<void()> task);
    // Any thread but the worker: runs the task on the worker and waits for it. After Stop()
    // the task runs on the calling thread (nothing else touches the worker's state then).
    void RunSync(const std::function<void()>& task);
    // Ends the thread. Transfers still added are detached without Done(); their owners clean up.
    void Stop();

    // Worker thread only.
    bool Add(Transfer* transfer, std::string& error);
    void Remove(Transfer* transfer);
    uint64_t AddTimer(double seconds, std::function<void()> fn);
    void CancelTimer(uint64_t id);
    bool IsWorkerThread() const { return std::this_thread::get_id() == threadId_; }

private:
    using Clock = std::chrono::steady_clock;

    void Loop();
    void RunTasks();
    void FireDueTimers();
    void DrainFinished();
    long PollTimeoutMs();

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::thread::id threadId_;

    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    bool stopping_ = false;

    // Worker-only state.
    std::unordered_set<CURL*> active_;
    std::multimap<Clock::time_point, uint64_t> timerQueue_;
    std::unordered_map<uint64_t, std::function<void()>> timers_;
    uint64_t nextTimerId_ = 1;
};

}  // namespace tessary::webdetail
