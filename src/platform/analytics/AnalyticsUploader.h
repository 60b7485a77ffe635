#pragma once
// AnalyticsUploader: the analytics receiver that sends events to the analytics server. What it is
// given is appended at once to its queue file in the data folder (one JSON event per line), so a
// client that is killed loses nothing; on the next start the file is read back and sent first.
//
//   queue (memory + file) --Tick--> POST <serverUrl>  {"appId": ..., "events": [<= uploadBatch]}
//        2xx          the batch leaves the queue (the file is rewritten without it)
//        5xx, no answer  the batch stays; the next try waits 1 s, 2 s, 4 s ... up to maxRetrySeconds
//        4xx          the server can never take it: logged once and dropped
//
// One request is in flight at a time, on the web worker (WebClient): a frame never waits for the
// network. Events keep their id, so a batch sent twice (a kill between the answer and the rewrite)
// can be told apart by the server. Main thread (the thread that ticks the analytics SDK).
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/analytics/Analytics.h"

namespace tessary {

class WebClient;
struct HttpResponse;

class AnalyticsUploader : public AnalyticsReceiver {
public:
    static constexpr const char* kQueueFile = "analytics_queue.jsonl";

    // True for an https address, or an http one whose host is a loopback address (127.0.0.0/8,
    // localhost, [::1]); false with `error` otherwise (user names and passwords are refused too).
    static bool CheckReceiverUrl(const std::string& url, std::string& error);

    // `queueFile` empty: the queue lives in memory only. Reads back what the file holds.
    AnalyticsUploader(const AnalyticsConfig& config, std::string queueFile);
    ~AnalyticsUploader() override;

    void Receive(const std::vector<AnalyticsEvent>& batch) override;
    void Tick(bool urgent) override;

    std::size_t queued() const;
    bool inFlight() const;
    // The last try failed (the receiver is down or answered 5xx) and the next one waits.
    bool failing() const;
    // Tests: the first retry wait (seconds); later ones double up to the configured maximum.
    void SetFirstRetryDelay(double seconds);

private:
    using Clock = std::chrono::steady_clock;
    void Load();
    void Append(const std::vector<std::string>& lines);
    void RewriteLocked();
    void OnAnswer(std::size_t count, const HttpResponse& response);

    AnalyticsConfig config_;
    std::string queueFile_;
    std::unique_ptr<WebClient> web_;
    mutable std::mutex mutex_;
    std::deque<std::string> queue_;  // one event's JSON text each
    std::size_t sending_ = 0;        // events of the request in flight (0: none)
    Clock::time_point nextTry_{};
    double firstDelay_ = 1.0;
    double delay_ = 0.0;  // the wait after the next failure; 0: no failure in a row
    bool outageReported_ = false;
    bool fileErrorReported_ = false;
};

}  // namespace tessary
