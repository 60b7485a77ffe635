#pragma once
// The analytics SDK: events are queued in memory and handed, in order, to the installed receivers
// when the queue is flushed (Flush(), a full batch, or the client's per-frame Tick()).
//
//   Analytics::Instance().AddReceiver(std::make_shared<LogAnalyticsReceiver>());
//   Analytics::Instance().Track("enter", {{"inner_version", "0"}});
//   ... once per frame: Analytics::Instance().Tick();
//
// Nothing here decides whether the game wants tracking: that switch is the caller's (the event
// tracking facade). Events are accepted from any thread; receivers are called on the thread that
// flushes (the main thread in the client), outside the queue's lock.
#include <cstddef>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tessary {

struct AnalyticsEvent {
    enum class Kind { Track, FirstTrack, UserSet, UserSetOnce, UserAdd };
    Kind kind = Kind::Track;
    // Empty for the user-property kinds.
    std::string name;
    // A JSON object, or null for an event sent without properties.
    nlohmann::json properties;
    // Wall-clock time of the event, milliseconds since 1970 (UTC).
    std::int64_t timeMs = 0;
};

const char* AnalyticsEventKindName(AnalyticsEvent::Kind kind);

class AnalyticsReceiver {
public:
    virtual ~AnalyticsReceiver() = default;
    virtual void Receive(const std::vector<AnalyticsEvent>& batch) = 0;
};

// Writes one information line per event: "track: <name> <properties>" ("track: <name>" without
// properties); the other kinds use their own word ("first_track: ...", "user_set: {...}").
class LogAnalyticsReceiver : public AnalyticsReceiver {
public:
    void Receive(const std::vector<AnalyticsEvent>& batch) override;
    static std::string Describe(const AnalyticsEvent& event);
};

// Appends one JSON object per event and line to a file (kind, name, properties, time).
class FileAnalyticsReceiver : public AnalyticsReceiver {
public:
    explicit FileAnalyticsReceiver(std::string path) : path_(std::move(path)) {}
    void Receive(const std::vector<AnalyticsEvent>& batch) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool reportedFailure_ = false;
};

class Analytics {
public:
    static constexpr std::size_t kDefaultBatchSize = 32;

    static Analytics& Instance();

    void AddReceiver(std::shared_ptr<AnalyticsReceiver> receiver);
    void ClearReceivers();

    // The SDK's own diagnostic logging (a line per accepted event at information level).
    void SetLogEnabled(bool enabled);
    bool logEnabled() const;

    // `properties` must be an object or null (no properties); anything else is refused with an error.
    void Track(std::string name, nlohmann::json properties = nullptr);
    void FirstTrack(std::string name, nlohmann::json properties = nullptr);
    void UserSet(nlohmann::json properties);
    void UserSetOnce(nlohmann::json properties);
    void UserAdd(nlohmann::json properties);
    void Enqueue(AnalyticsEvent event);

    // Hands every queued event to the receivers, in order.
    void Flush();
    // Once per frame: flushes whatever is queued.
    void Tick() { Flush(); }
    // A full batch is flushed at once (0: only Flush/Tick send).
    void SetBatchSize(std::size_t size);
    std::size_t pending() const;

    // Drops queued events and receivers, logging off (tests).
    void Reset();

private:
    Analytics() = default;

    mutable std::mutex mutex_;
    std::vector<AnalyticsEvent> queue_;
    std::vector<std::shared_ptr<AnalyticsReceiver>> receivers_;
    std::size_t batchSize_ = kDefaultBatchSize;
    bool logEnabled_ = false;
    bool flushing_ = false;
};

}  // namespace tessary
