#pragma once
// The analytics SDK: events are enriched (super properties, ids, calibrated time), queued in memory
// and handed, in order, to the installed receivers when the queue is flushed (Flush(), a full batch,
// or the client's per-frame Tick()). The upload receiver (AnalyticsUploader.h) keeps what it is
// given in a file and sends it in batches to the analytics receiver over HTTP(S).
//
//   Analytics::Instance().Configure({appId, "https://host/logbus", dataFolder});
//   Analytics::Instance().SetSuperProperties({{"channel", "qm"}});
//   Analytics::Instance().Track("enter", {{"inner_version", "0"}});
//   ... once per frame: Analytics::Instance().Tick();
//
// Nothing here decides whether the game wants tracking: that switch is the caller's (the event
// tracking facade). Events are accepted from any thread; the dynamic-properties provider is asked on
// the tracking thread (the main thread in the client, where it may call into the scripts); receivers
// are called on the thread that flushes, outside the queue's lock.
//
// Identity (device id, guest id, account id) and the names of the first-time events already sent are
// kept in "analytics_state.json" in the data folder given to Configure, so they survive restarts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace tessary {

class AnalyticsUploader;

struct AnalyticsEvent {
    enum class Kind { Track, FirstTrack, UserSet, UserSetOnce, UserAdd };
    Kind kind = Kind::Track;
    // Empty for the user-property kinds.
    std::string name;
    // A JSON object, or null for an event sent without properties.
    nlohmann::json properties;
    // Wall-clock time of the event (corrected by CalibrateTime), milliseconds since 1970 (UTC).
    std::int64_t timeMs = 0;
    // Unique per event: the receiver can drop a batch it has seen.
    std::string id;
    std::string deviceId;
    std::string distinctId;
    std::string accountId;  // empty when no account is logged in
};

const char* AnalyticsEventKindName(AnalyticsEvent::Kind kind);
// The event as one JSON object of the upload format (docs/settings.md) and back; false with `error`
// for an object that is not such an event.
nlohmann::json AnalyticsEventToJson(const AnalyticsEvent& event);
bool AnalyticsEventFromJson(const nlohmann::json& json, AnalyticsEvent& event, std::string& error);

class AnalyticsReceiver {
public:
    virtual ~AnalyticsReceiver() = default;
    virtual void Receive(const std::vector<AnalyticsEvent>& batch) = 0;
    // Once per frame on the flushing thread (uploads progress here). `urgent`: Flush() was asked.
    virtual void Tick(bool /*urgent*/) {}
};

// Properties computed at each event (the game's dynamic super properties).
class AnalyticsDynamicProperties {
public:
    virtual ~AnalyticsDynamicProperties() = default;
    // A JSON object; anything else adds nothing.
    virtual nlohmann::json GetDynamicSuperProperties() = 0;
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

struct AnalyticsConfig {
    std::string appId;
    // The receiver endpoint; empty: nothing is uploaded. HTTPS, or HTTP to a loopback address.
    std::string serverUrl;
    // The writable data folder: the state file and the upload queue live there. Empty: in memory.
    std::string dataFolder;
    std::size_t uploadBatch = 50;         // events per request
    std::size_t maxQueuedEvents = 10000;  // the oldest go beyond this
    double maxRetrySeconds = 60;          // the longest wait between two tries
};

class Analytics {
public:
    static constexpr std::size_t kDefaultBatchSize = 32;
    static constexpr const char* kStateFile = "analytics_state.json";

    static Analytics& Instance();

    // Loads the identity from the data folder and, with a server address, installs the upload
    // receiver. False with `error` for an address that may not be used (the rest is configured).
    bool Configure(const AnalyticsConfig& config, std::string& error);

    void AddReceiver(std::shared_ptr<AnalyticsReceiver> receiver);
    void ClearReceivers();

    // The SDK's own diagnostic logging (a line per accepted event at information level).
    void SetLogEnabled(bool enabled);
    bool logEnabled() const;

    // `properties` must be an object or null (no properties); anything else is refused with an error.
    void Track(std::string name, nlohmann::json properties = nullptr);
    // Sent once per device and event name; later ones are dropped.
    void FirstTrack(std::string name, nlohmann::json properties = nullptr);
    void UserSet(nlohmann::json properties);
    void UserSetOnce(nlohmann::json properties);
    // Only the numeric values are added; other members are left out with a warning.
    void UserAdd(nlohmann::json properties);
    void Enqueue(AnalyticsEvent event);

    // Properties added to every track and first-time event (merged into those set before).
    void SetSuperProperties(const nlohmann::json& properties);
    void ClearSuperProperties();
    nlohmann::json superProperties() const;
    // Asked at each track and first-time event; null removes it.
    void SetDynamicSuperPropertiesProvider(std::shared_ptr<AnalyticsDynamicProperties> provider);

    // A stable id of this device (made once, kept in the state file).
    std::string DeviceId();
    // The anonymous distinct id (the device id until one is set).
    void SetDistinctId(std::string id);
    std::string DistinctId();
    void Login(std::string accountId);
    void Logout();
    std::string AccountId() const;
    // The server's time, in seconds since 1970 (a value above 10^11 is taken as milliseconds): later
    // event times are corrected by the difference to this machine's clock.
    void CalibrateTime(std::int64_t unixTime);

    // Hands every queued event to the receivers, in order, and asks them to upload now.
    void Flush();
    // Flush, then lets the upload go on for up to `maxSeconds` of real time until the upload queue is
    // empty or the receiver fails (the end of a run: what is left stays in the queue file).
    void FlushAndWait(double maxSeconds);
    // Once per frame: hands over what is queued and lets the receivers progress.
    void Tick();
    // A full batch is handed over at once (0: only Flush/Tick send).
    void SetBatchSize(std::size_t size);
    std::size_t pending() const;
    // The upload receiver installed by Configure (null without a server address).
    std::shared_ptr<AnalyticsUploader> uploader() const;

    // Drops queued events, receivers, identity and properties; logging off (tests).
    void Reset();

private:
    Analytics() = default;
    void Deliver(bool urgent);
    void EnsureIdentityLocked();
    void SaveStateLocked();

    mutable std::mutex mutex_;
    std::vector<AnalyticsEvent> queue_;
    std::vector<std::shared_ptr<AnalyticsReceiver>> receivers_;
    std::shared_ptr<AnalyticsUploader> uploader_;
    std::shared_ptr<AnalyticsDynamicProperties> dynamic_;
    nlohmann::json superProperties_ = nlohmann::json::object();
    std::string stateFile_;
    std::string deviceId_;
    std::string distinctId_;
    std::string accountId_;
    std::set<std::string> firstEvents_;
    std::int64_t clockOffsetMs_ = 0;
    std::size_t batchSize_ = kDefaultBatchSize;
    bool logEnabled_ = false;
    bool flushing_ = false;
};

}  // namespace tessary
