#include "platform/analytics/Analytics.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace tessary {
namespace {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* AnalyticsEventKindName(AnalyticsEvent::Kind kind) {
    switch (kind) {
        case AnalyticsEvent::Kind::Track:
            return "track";
        case AnalyticsEvent::Kind::FirstTrack:
            return "first_track";
        case AnalyticsEvent::Kind::UserSet:
            return "user_set";
        case AnalyticsEvent::Kind::UserSetOnce:
            return "user_set_once";
        case AnalyticsEvent::Kind::UserAdd:
            return "user_add";
    }
    return "track";
}

std::string LogAnalyticsReceiver::Describe(const AnalyticsEvent& event) {
    std::string line = AnalyticsEventKindName(event.kind);
    line += ":";
    if (!event.name.empty()) line += " " + event.name;
    if (!event.properties.is_null()) line += " " + event.properties.dump();
    return line;
}

void LogAnalyticsReceiver::Receive(const std::vector<AnalyticsEvent>& batch) {
    for (const AnalyticsEvent& event : batch) Log::Info(Describe(event));
}

void FileAnalyticsReceiver::Receive(const std::vector<AnalyticsEvent>& batch) {
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (!out) {
        // One line per receiver: a missing folder must not flood the log every frame.
        if (!reportedFailure_) Log::ErrorF("analytics: cannot append to {0}", path_);
        reportedFailure_ = true;
        return;
    }
    for (const AnalyticsEvent& event : batch) {
        nlohmann::json line = {{"kind", AnalyticsEventKindName(event.kind)}, {"time", event.timeMs}};
        if (!event.name.empty()) line["name"] = event.name;
        if (!event.properties.is_null()) line["properties"] = event.properties;
        out << line.dump() << '\n';
    }
}

Analytics& Analytics::Instance() {
    static Analytics instance;
    return instance;
}

void Analytics::AddReceiver(std::shared_ptr<AnalyticsReceiver> receiver) {
    if (!receiver) return;
    std::lock_guard lock(mutex_);
    receivers_.push_back(std::move(receiver));
}

void Analytics::ClearReceivers() {
    std::lock_guard lock(mutex_);
    receivers_.clear();
}

void Analytics::SetLogEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    logEnabled_ = enabled;
}

bool Analytics::logEnabled() const {
    std::lock_guard lock(mutex_);
    return logEnabled_;
}

void Analytics::Track(std::string name, nlohmann::json properties) {
    Enqueue({AnalyticsEvent::Kind::Track, std::move(name), std::move(properties), 0});
}

void Analytics::FirstTrack(std::string name, nlohmann::json properties) {
    Enqueue({AnalyticsEvent::Kind::FirstTrack, std::move(name), std::move(properties), 0});
}

void Analytics::UserSet(nlohmann::json properties) {
    Enqueue({AnalyticsEvent::Kind::UserSet, {}, std::move(properties), 0});
}

void Analytics::UserSetOnce(nlohmann::json properties) {
    Enqueue({AnalyticsEvent::Kind::UserSetOnce, {}, std::move(properties), 0});
}

void Analytics::UserAdd(nlohmann::json properties) {
    Enqueue({AnalyticsEvent::Kind::UserAdd, {}, std::move(properties), 0});
}

void Analytics::Enqueue(AnalyticsEvent event) {
    if (!event.properties.is_null() && !event.properties.is_object()) {
        Log::ErrorF("analytics: properties of '{0}' must be a JSON object", event.name);
        return;
    }
    if (event.timeMs == 0) event.timeMs = NowMs();
    bool flushNow = false;
    std::string logLine;
    {
        std::lock_guard lock(mutex_);
        if (logEnabled_) logLine = "analytics: queued " + LogAnalyticsReceiver::Describe(event);
        queue_.push_back(std::move(event));
        flushNow = batchSize_ > 0 && queue_.size() >= batchSize_;
    }
    if (!logLine.empty()) Log::Info(logLine);
    if (flushNow) Flush();
}

void Analytics::Flush() {
    std::vector<AnalyticsEvent> batch;
    std::vector<std::shared_ptr<AnalyticsReceiver>> receivers;
    {
        std::lock_guard lock(mutex_);
        // A receiver that tracks while being fed leaves its events for the next flush.
        if (flushing_ || queue_.empty()) return;
        flushing_ = true;
        batch.swap(queue_);
        receivers = receivers_;
    }
    for (const auto& receiver : receivers) {
        try {
            receiver->Receive(batch);
        } catch (const std::exception& e) {
            Log::ErrorF("analytics: receiver failed: {0}", e.what());
        }
    }
    std::lock_guard lock(mutex_);
    flushing_ = false;
}

void Analytics::SetBatchSize(std::size_t size) {
    std::lock_guard lock(mutex_);
    batchSize_ = size;
}

std::size_t Analytics::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void Analytics::Reset() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    receivers_.clear();
    batchSize_ = kDefaultBatchSize;
    logEnabled_ = false;
}

}  // namespace tessary
