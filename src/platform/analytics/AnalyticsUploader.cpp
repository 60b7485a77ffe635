/*
 * Keeps events as JSON text lines in a queue, mirrored in a file, and posts them in batches to the
 * configured server. The constructor reads the file back, Receive adds to the queue and the file,
 * and Tick sends the front of the queue when nothing is in flight and the retry wait is over.
 * OnAnswer then removes that batch or sets the next wait. A batch stays at the front of the queue,
 * counted by sending_, until its answer comes, so other code must not remove those entries. mutex_
 * guards the queue, sending_ and the retry state.
 */
#include "platform/analytics/AnalyticsUploader.h"

#include <algorithm>
#include <fstream>

#include "platform/app/AtomicFile.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"
#include "platform/web/WebClient.h"

namespace tessary {
namespace {

// A queue line longer than this is not one of ours.
constexpr std::size_t kMaxLineBytes = 1u << 20;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Expects a host already in lower case and without its port. The shorthand 127.1 is refused
// because it has one dot, not three, and 127.example.com because of its letters.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.a.b.c with decimal parts.
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return dots == 3;
}

}  // namespace

bool AnalyticsUploader::CheckReceiverUrl(const std::string& url, std::string& error) {
    const std::string lower = Lower(url);
    const bool https = lower.starts_with("https://");
    if (!https && !lower.starts_with("http://")) {
        error = "analytics: the receiver address must start with https:// (" + url + ")";
        return false;
    }
    // The authority runs from after the scheme to the first slash, question mark or hash, or to
    // the end of the text.
    const std::size_t start = lower.find("://") + 3;
    const std::size_t end = lower.find_first_of("/?#", start);
    const std::string authority = lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // This must come before the port is cut off: in localhost:1@other the text before the colon is
    // only a user name, and the real host is the part after the @.
    if (authority.find('@') != std::string::npos) {
        error = "analytics: the receiver address may not hold a user name or password";
        return false;
    }
    std::string host = authority;
    if (host.starts_with("[")) {
        // An IPv6 host holds colons itself, so it is cut after its bracket: [::1]:8080 gives
        // [::1]. Without a closing bracket find returns npos, npos + 1 wraps to 0, and the empty
        // host is refused below.
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) {
        error = "analytics: the receiver address has no host (" + url + ")";
        return false;
    }
    if (!https && !IsLoopbackHost(host)) {
        error = "analytics: the receiver must be reached over https:// unless it is on this machine (" + url +
                ")";
        return false;
    }
    return true;
}

AnalyticsUploader::AnalyticsUploader(const AnalyticsConfig& config, std::string queueFile)
    : config_(config), queueFile_(std::move(queueFile)), web_(std::make_unique<WebClient>()) {
    // A batch size of 0 would make Tick post empty batches and never shorten the queue.
    if (config_.uploadBatch == 0) config_.uploadBatch = 1;
    if (config_.maxRetrySeconds < 1) config_.maxRetrySeconds = 1;
    Load();
}

// Members are destroyed in reverse order of declaration, which would end queue_ and mutex_ before
// web_. The client goes first because its request callback holds this and uses both.
AnalyticsUploader::~AnalyticsUploader() { web_.reset(); }

void AnalyticsUploader::Load() {
    if (queueFile_.empty()) return;
    std::ifstream in(queueFile_, std::ios::binary);
    if (!in) return;
    std::string line;
    std::size_t skipped = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        nlohmann::json json;
        AnalyticsEvent event;
        std::string error;
        // A line cut by a kill in the middle of an append, or a damaged one, is left out.
        if (line.size() > kMaxLineBytes || !ReadJson(line, queueFile_, json, error) ||
            !AnalyticsEventFromJson(json, event, error)) {
            ++skipped;
            continue;
        }
        // Parsing only checks the line. The text itself is queued, since Tick pastes it into the
        // request body unchanged.
        queue_.push_back(std::move(line));
    }
    if (skipped > 0) Log::WarningF("analytics: {0} damaged lines of {1} were left out", skipped, queueFile_);
    while (queue_.size() > config_.maxQueuedEvents) queue_.pop_front();
    if (!queue_.empty()) Log::InfoF("analytics: {0} events from the last run wait to be sent", queue_.size());
    // A line cut short has no newline, so the next append would be glued to it and lost as well.
    // The rewrite leaves only whole lines in the file.
    if (skipped > 0) {
        std::lock_guard lock(mutex_);
        RewriteLocked();
    }
}

void AnalyticsUploader::Receive(const std::vector<AnalyticsEvent>& batch) {
    std::vector<std::string> lines;
    lines.reserve(batch.size());
    // The events are turned into text before the lock is taken, which keeps the locked part short.
    for (const AnalyticsEvent& event : batch) lines.push_back(AnalyticsEventToJson(event).dump());
    std::lock_guard lock(mutex_);
    std::size_t dropped = 0;
    for (std::string& line : lines) queue_.push_back(std::move(line));
    // The oldest events that are not in flight make room.
    while (queue_.size() > config_.maxQueuedEvents && queue_.size() > sending_) {
        // Entries before index sending_ belong to the request in flight, and OnAnswer will remove
        // them by count. With a limit of 100, 10 in flight and 103 queued, the entry at index 10
        // is erased three times.
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(sending_));
        ++dropped;
    }
    if (dropped > 0) {
        Log::WarningF("analytics: the queue holds {0} events at most: {1} of the oldest were dropped",
                      config_.maxQueuedEvents, dropped);
        // Dropped lines are in the middle of the file, so appending is not enough. The rewrite
        // already includes the new events.
        RewriteLocked();
        return;
    }
    if (queueFile_.empty()) return;
    std::ofstream out(queueFile_, std::ios::app | std::ios::binary);
    // The new events are the last ones in the queue: with 3 added and 7 queued, indexes 4 to 6 are
    // written. The strings in lines were moved from, but its size still counts them.
    for (std::size_t i = queue_.size() - lines.size(); out && i < queue_.size(); ++i) out << queue_[i] << '\n';
    out.flush();
    if (!out && !fileErrorReported_) {
        fileErrorReported_ = true;
        Log::ErrorF("analytics: cannot append to {0}: the queued events live in memory only", queueFile_);
    }
}

// The caller must hold mutex_; this method does not lock. File errors share one flag with Receive,
// so only the first of them is logged.
void AnalyticsUploader::RewriteLocked() {
    if (queueFile_.empty()) return;
    std::string text;
    for (const std::string& line : queue_) text += line + '\n';
    std::string error;
    if (!WriteFileAtomically(queueFile_, text, error) && !fileErrorReported_) {
        fileErrorReported_ = true;
        Log::ErrorF("analytics: {0}", error);
    }
}

void AnalyticsUploader::Tick(bool urgent) {
    // Runs before the lock is taken because OnAnswer locks mutex_ itself, and a std::mutex cannot
    // be locked twice by one thread.
    web_->DispatchCompleted();
    std::string body;
    std::size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        if (sending_ > 0 || queue_.empty()) return;
        // An urgent tick skips the retry wait, but not the check above for a request in flight.
        if (!urgent && Clock::now() < nextTry_) return;
        count = std::min(queue_.size(), config_.uploadBatch);
        // Only the app id needs JSON quoting here, as the queued lines are JSON already. Two
        // events give {"appId":"demo","events":[first,second]}.
        body = R"({"appId":)" + nlohmann::json(config_.appId).dump() + R"(,"events":[)";
        for (std::size_t i = 0; i < count; ++i) body += (i ? "," : "") + queue_[i];
        body += "]}";
        // Set under the same lock that chose the batch, so Receive cannot drop one of its events
        // in between.
        sending_ = count;
    }
    HttpRequestOptions options;
    options.timeoutSeconds = 30;
    options.maxBodyBytes = 64 * 1024;
    web_->Post(config_.serverUrl, std::move(body), "application/json", options,
               [this, count](const HttpResponse& response) { OnAnswer(count, response); });
}

void AnalyticsUploader::OnAnswer(std::size_t count, const HttpResponse& response) {
    std::lock_guard lock(mutex_);
    sending_ = 0;
    count = std::min(count, queue_.size());
    // A status counts only when the request had no transport error. Whatever is neither Ok nor 4xx
    // falls through to the retry below.
    const bool refused = response.error.empty() && response.status >= 400 && response.status < 500;
    if (response.Ok() || refused) {
        if (refused) {
            Log::ErrorF("analytics: the receiver refused a batch of {0} events (HTTP {1}): it is dropped", count,
                        response.status);
        } else if (outageReported_) {
            Log::Info("analytics: the receiver answers again");
        }
        // The batch is still the first count entries, since Receive adds at the back and drops
        // only behind sending_.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        RewriteLocked();
        delay_ = 0;
        outageReported_ = false;
        // The clock's epoch lies in the past, so the next Tick may send at once.
        nextTry_ = {};
        return;
    }
    // With a first delay of 1 and a maximum of 5, failures in a row wait 1, 2, 4, 5 and 5 seconds.
    delay_ = delay_ == 0 ? firstDelay_ : std::min(delay_ * 2, config_.maxRetrySeconds);
    nextTry_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay_));
    if (!outageReported_) {
        outageReported_ = true;
        const std::string why =
            response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error;
        Log::WarningF("analytics: the receiver cannot take events now ({0}); {1} stay queued and are retried",
                      why, queue_.size());
    }
}

std::size_t AnalyticsUploader::queued() const {
    std::lock_guard lock(mutex_);
    // Events of the request in flight are counted too, as they leave the queue only when the
    // answer comes.
    return queue_.size();
}

bool AnalyticsUploader::inFlight() const {
    std::lock_guard lock(mutex_);
    return sending_ > 0;
}

bool AnalyticsUploader::failing() const {
    std::lock_guard lock(mutex_);
    // Stays true while a retry is in flight, until a batch is accepted or refused.
    return delay_ > 0;
}

void AnalyticsUploader::SetFirstRetryDelay(double seconds) {
    std::lock_guard lock(mutex_);
    firstDelay_ = seconds;
}

}  // namespace tessary
