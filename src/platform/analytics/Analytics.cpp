/*
 * Turns tracked calls into complete events and passes them to a changeable set of receivers.
 * Track, FirstTrack and the user-property calls all end in Enqueue, which stamps each event with
 * ids and time under the lock and appends it to one queue. Deliver takes that whole queue and
 * feeds it to the receivers with the lock released, driven by Tick, by the flush calls or by a
 * full batch. Configure should run before Login or SetDistinctId, because ids found in the state
 * file replace those in memory. The mutex guards all members of Analytics; helpers ending in
 * Locked expect it to be held already.
 */
#include "platform/analytics/Analytics.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/analytics/AnalyticsUploader.h"
#include "platform/app/AtomicFile.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"

namespace tessary {
namespace {

using Json = nlohmann::json;

// Uses the wall clock because event times are dates. FlushAndWait measures its limit with
// steady_clock instead, which a change of the system time can't move.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// 32 random hexadecimal digits.
std::string RandomId() {
    // The generator is shared by all callers and changes on each draw, so it has its own lock.
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}() ^
                                     static_cast<std::uint64_t>(NowMs()) * 0x9E3779B97F4A7C15ull};
    std::lock_guard lock(mutex);
    static const char* const kHex = "0123456789abcdef";
    std::string id;
    // One 64-bit draw gives 16 digits of 4 bits each, lowest digit first: a draw ending in 0x1F
    // starts its half with "f1". Two draws make the 32 digits.
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = generator();
        for (int i = 0; i < 16; ++i, bits >>= 4) id += kHex[bits & 15];
    }
    return id;
}

}  // namespace

// AnalyticsEventFromJson compares against these same words, so changing one makes events already
// written as JSON fail to parse. The return after the switch covers a value outside the
// enumeration.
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

// An empty name or account and null properties leave their key out. An empty object is still
// written as {}, so "no properties" and "an empty set" stay distinct after reading back.
Json AnalyticsEventToJson(const AnalyticsEvent& event) {
    Json out = {{"id", event.id},
                {"kind", AnalyticsEventKindName(event.kind)},
                {"time", event.timeMs},
                {"deviceId", event.deviceId},
                {"distinctId", event.distinctId}};
    if (!event.name.empty()) out["name"] = event.name;
    if (!event.accountId.empty()) out["accountId"] = event.accountId;
    if (!event.properties.is_null()) out["properties"] = event.properties;
    return out;
}

// Builds the result in a local event and moves it out only at the end, so on failure the caller's
// event is unchanged and only `error` is set.
bool AnalyticsEventFromJson(const Json& json, AnalyticsEvent& event, std::string& error) {
    if (!json.is_object()) {
        error = "an event must be a JSON object";
        return false;
    }
    // A missing key counts as success and leaves the text empty; only a value of another type
    // fails. A missing kind is therefore caught later as unknown kind '', and a missing id by the
    // check for an empty id.
    const auto text = [&json](const char* key, std::string& out) {
        const auto it = json.find(key);
        if (it == json.end()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    AnalyticsEvent parsed;
    std::string kind;
    if (!text("kind", kind) || !text("name", parsed.name) || !text("id", parsed.id) ||
        !text("deviceId", parsed.deviceId) || !text("distinctId", parsed.distinctId) ||
        !text("accountId", parsed.accountId)) {
        error = "an event's kind, name and ids must be texts";
        return false;
    }
    bool known = false;
    for (auto k : {AnalyticsEvent::Kind::Track, AnalyticsEvent::Kind::FirstTrack, AnalyticsEvent::Kind::UserSet,
                   AnalyticsEvent::Kind::UserSetOnce, AnalyticsEvent::Kind::UserAdd}) {
        if (kind == AnalyticsEventKindName(k)) {
            parsed.kind = k;
            known = true;
        }
    }
    if (!known) {
        error = "unknown event kind '" + kind + "'";
        return false;
    }
    const auto time = json.find("time");
    // Only JSON integers pass: 1700000000000 is accepted, while 1.7e12 is a floating-point number
    // and is refused.
    if (time == json.end() || !time->is_number_integer()) {
        error = "an event's time must be an integer";
        return false;
    }
    parsed.timeMs = time->get<std::int64_t>();
    if (const auto properties = json.find("properties"); properties != json.end()) {
        // An explicit null is refused here, while an absent key leaves the properties null. This
        // matches AnalyticsEventToJson, which omits the key for null.
        if (!properties->is_object()) {
            error = "an event's properties must be a JSON object";
            return false;
        }
        parsed.properties = *properties;
    }
    if (parsed.id.empty()) {
        error = "an event needs an id";
        return false;
    }
    event = std::move(parsed);
    return true;
}

// Name and properties are each left out when absent, so a user_set with one member reads
// `user_set: {"level":3}`.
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

// The file is opened for each batch and closed on return, which writes the lines out. When opening
// fails, this receiver skips the batch; later batches try to open it again.
void FileAnalyticsReceiver::Receive(const std::vector<AnalyticsEvent>& batch) {
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (!out) {
        // One line per receiver: a missing folder must not flood the log every frame.
        if (!reportedFailure_) Log::ErrorF("analytics: cannot append to {0}", path_);
        reportedFailure_ = true;
        return;
    }
    for (const AnalyticsEvent& event : batch) {
        Json line = {{"kind", AnalyticsEventKindName(event.kind)}, {"time", event.timeMs}};
        if (!event.name.empty()) line["name"] = event.name;
        if (!event.properties.is_null()) line["properties"] = event.properties;
        out << line.dump() << '\n';
    }
}

Analytics& Analytics::Instance() {
    static Analytics instance;
    return instance;
}

bool Analytics::Configure(const AnalyticsConfig& config, std::string& error) {
    {
        std::lock_guard lock(mutex_);
        // With no data folder the path stays empty, which turns SaveStateLocked into a no-op and
        // keeps the identity in memory only.
        stateFile_.clear();
        if (!config.dataFolder.empty()) {
            stateFile_ = (std::filesystem::path(config.dataFolder) / kStateFile).string();
            std::ifstream in(stateFile_, std::ios::binary);
            if (in) {
                std::ostringstream text;
                text << in.rdbuf();
                Json state;
                std::string why;
                if (!ReadJson(text.str(), stateFile_, state, why) || !state.is_object()) {
                    Log::WarningF("analytics: {0} is damaged and starts anew ({1})", stateFile_,
                                  why.empty() ? "not a JSON object" : why);
                } else {
                    // A missing or non-text member reads as empty. For the device and distinct
                    // ids, EnsureIdentityLocked then supplies a value; an empty account means
                    // nobody is logged in.
                    const auto text_of = [&state](const char* key) {
                        const auto it = state.find(key);
                        return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
                    };
                    deviceId_ = text_of("deviceId");
                    distinctId_ = text_of("distinctId");
                    accountId_ = text_of("accountId");
                    if (const auto first = state.find("firstEvents"); first != state.end() && first->is_array()) {
                        for (const Json& name : *first) {
                            // Names are added to the set, so first-time events sent before
                            // Configure stay marked along with those from the file.
                            if (name.is_string()) firstEvents_.insert(name.get<std::string>());
                        }
                    }
                }
            }
            // Runs before the save so that a newly made device id reaches the disk at once and the
            // next start finds the same one.
            EnsureIdentityLocked();
            SaveStateLocked();
        }
    }
    // The identity is already loaded and saved here, so neither an empty address nor a refused one
    // undoes it. Both returns also leave an uploader from an earlier call installed.
    if (config.serverUrl.empty()) return true;
    if (!AnalyticsUploader::CheckReceiverUrl(config.serverUrl, error)) return false;
    std::string queueFile;
    if (!config.dataFolder.empty())
        queueFile = (std::filesystem::path(config.dataFolder) / AnalyticsUploader::kQueueFile).string();
    auto uploader = std::make_shared<AnalyticsUploader>(config, queueFile);
    std::lock_guard lock(mutex_);
    // Takes out the uploader of an earlier Configure; otherwise both would receive each batch and
    // the events would be uploaded twice. Receivers added by AddReceiver stay.
    if (uploader_) std::erase(receivers_, std::static_pointer_cast<AnalyticsReceiver>(uploader_));
    uploader_ = uploader;
    receivers_.push_back(uploader);
    return true;
}

void Analytics::AddReceiver(std::shared_ptr<AnalyticsReceiver> receiver) {
    if (!receiver) return;
    std::lock_guard lock(mutex_);
    receivers_.push_back(std::move(receiver));
}

// Drops the uploader pointer as well, so uploader() doesn't return one that is no longer fed and
// FlushAndWait doesn't wait for it. A delivery already running finishes with its own copy of the
// list.
void Analytics::ClearReceivers() {
    std::lock_guard lock(mutex_);
    receivers_.clear();
    uploader_.reset();
}

void Analytics::SetLogEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    logEnabled_ = enabled;
}

bool Analytics::logEnabled() const {
    std::lock_guard lock(mutex_);
    return logEnabled_;
}

void Analytics::Track(std::string name, Json properties) {
    Enqueue({AnalyticsEvent::Kind::Track, std::move(name), std::move(properties)});
}

void Analytics::FirstTrack(std::string name, Json properties) {
    Enqueue({AnalyticsEvent::Kind::FirstTrack, std::move(name), std::move(properties)});
}

void Analytics::UserSet(Json properties) { Enqueue({AnalyticsEvent::Kind::UserSet, {}, std::move(properties)}); }

void Analytics::UserSetOnce(Json properties) {
    Enqueue({AnalyticsEvent::Kind::UserSetOnce, {}, std::move(properties)});
}

// Filters the members first and leaves the type check to Enqueue, so null passes and an array, for
// example, is refused there. {"gold":5,"name":"x"} becomes {"gold":5}.
void Analytics::UserAdd(Json properties) {
    if (properties.is_object()) {
        for (auto it = properties.begin(); it != properties.end();) {
            if (it->is_number()) {
                ++it;
                continue;
            }
            Log::WarningF("analytics: user_add skips '{0}': only numbers can be added", it.key());
            // erase returns the iterator after the removed member, so the loop must not advance it
            // again.
            it = properties.erase(it);
        }
    }
    Enqueue({AnalyticsEvent::Kind::UserAdd, {}, std::move(properties)});
}

// Fills in only what the caller left empty: a time of 0 or an empty id counts as unset, and a
// preset value is kept. The lock is taken twice, once to copy the provider pointer and once to
// complete and queue the event, with the provider's call in between. A provider that throws costs
// the event its dynamic properties, not the event itself.
void Analytics::Enqueue(AnalyticsEvent event) {
    if (!event.properties.is_null() && !event.properties.is_object()) {
        Log::ErrorF("analytics: properties of '{0}' must be a JSON object", event.name);
        return;
    }
    const bool isEvent = event.kind == AnalyticsEvent::Kind::Track || event.kind == AnalyticsEvent::Kind::FirstTrack;
    // The provider may call into the scripts, which may track: it is asked outside the lock.
    std::shared_ptr<AnalyticsDynamicProperties> dynamic;
    {
        std::lock_guard lock(mutex_);
        dynamic = dynamic_;
    }
    Json dynamicProperties;
    if (isEvent && dynamic) {
        try {
            dynamicProperties = dynamic->GetDynamicSuperProperties();
        } catch (const std::exception& e) {
            Log::ErrorF("analytics: the dynamic properties failed: {0}", e.what());
        }
    }
    bool flushNow = false;
    std::string logLine;
    {
        std::lock_guard lock(mutex_);
        if (event.kind == AnalyticsEvent::Kind::FirstTrack) {
            // insert reports false for a name already in the set. Testing and marking in one step
            // under the lock means that two threads sending the same name queue it once.
            if (!firstEvents_.insert(event.name).second) {
                if (logEnabled_) Log::InfoF("analytics: first-time event '{0}' was sent before", event.name);
                return;
            }
        }
        // Skipped when there is nothing to add, so an event without properties keeps null instead
        // of gaining an empty object. User-property kinds are left as given.
        if (isEvent && (!superProperties_.empty() || (dynamicProperties.is_object() && !dynamicProperties.empty()))) {
            // Event properties win over dynamic ones, which win over the static ones.
            Json merged = superProperties_;
            if (dynamicProperties.is_object()) merged.update(dynamicProperties);
            // update replaces whole members and doesn't merge nested objects. With static
            // {"channel":"qm","lv":1}, dynamic {"lv":2} and event {"lv":3}, the result is
            // {"channel":"qm","lv":3}.
            if (event.properties.is_object()) merged.update(event.properties);
            event.properties = std::move(merged);
        }
        EnsureIdentityLocked();
        if (event.timeMs == 0) event.timeMs = NowMs() + clockOffsetMs_;
        if (event.id.empty()) event.id = RandomId();
        if (event.deviceId.empty()) event.deviceId = deviceId_;
        if (event.distinctId.empty()) event.distinctId = distinctId_;
        if (event.accountId.empty()) event.accountId = accountId_;
        // Needs the ids from EnsureIdentityLocked above, since the whole state is written. The
        // name is saved before the event can reach a receiver.
        if (event.kind == AnalyticsEvent::Kind::FirstTrack) SaveStateLocked();
        if (logEnabled_) logLine = "analytics: queued " + LogAnalyticsReceiver::Describe(event);
        queue_.push_back(std::move(event));
        // Uses >= because the queue can grow past the batch size while another delivery is
        // running. The result is kept in a flag because Deliver locks the same non-recursive mutex
        // and must be called after this block.
        flushNow = batchSize_ > 0 && queue_.size() >= batchSize_;
    }
    if (!logLine.empty()) Log::Info(logLine);
    if (flushNow) Deliver(false);
}

void Analytics::SetSuperProperties(const Json& properties) {
    if (!properties.is_object()) {
        Log::Error("analytics: super properties must be a JSON object");
        return;
    }
    std::lock_guard lock(mutex_);
    // Members of the same name are overwritten and the others stay: {"a":1} followed by
    // {"a":2,"b":3} gives {"a":2,"b":3}. Events already queued keep the values merged when they
    // were tracked.
    superProperties_.update(properties);
}

void Analytics::ClearSuperProperties() {
    std::lock_guard lock(mutex_);
    superProperties_ = Json::object();
}

Json Analytics::superProperties() const {
    std::lock_guard lock(mutex_);
    return superProperties_;
}

void Analytics::SetDynamicSuperPropertiesProvider(std::shared_ptr<AnalyticsDynamicProperties> provider) {
    std::lock_guard lock(mutex_);
    dynamic_ = std::move(provider);
}

std::string Analytics::DeviceId() {
    std::lock_guard lock(mutex_);
    EnsureIdentityLocked();
    return deviceId_;
}

// An empty id goes back to the device id, which is why the identity must exist first. Queued
// events keep the id they were stamped with.
void Analytics::SetDistinctId(std::string id) {
    std::lock_guard lock(mutex_);
    EnsureIdentityLocked();
    distinctId_ = id.empty() ? deviceId_ : std::move(id);
    SaveStateLocked();
}

std::string Analytics::DistinctId() {
    std::lock_guard lock(mutex_);
    EnsureIdentityLocked();
    return distinctId_;
}

void Analytics::Login(std::string accountId) {
    std::lock_guard lock(mutex_);
    accountId_ = std::move(accountId);
    SaveStateLocked();
}

// An empty account id is the logged-out state; it is saved too, so a restart doesn't bring the
// account back.
void Analytics::Logout() { Login({}); }

std::string Analytics::AccountId() const {
    std::lock_guard lock(mutex_);
    return accountId_;
}

void Analytics::CalibrateTime(std::int64_t unixTime) {
    // Example: 1'700'000'000 is below the limit and becomes 1'700'000'000'000 ms. If the local
    // clock reads 1'699'999'995'000, the offset is 5000 and later events are stamped five seconds
    // ahead of that clock.
    const std::int64_t serverMs = unixTime > 100'000'000'000LL ? unixTime : unixTime * 1000;
    std::lock_guard lock(mutex_);
    clockOffsetMs_ = serverMs - NowMs();
}

// The one way from the queue to the receivers. Receivers get Tick even when there are no new
// events, because uploads progress there. If Receive throws, that receiver misses its Tick this
// time and doesn't get the batch again, while the next receivers still do.
void Analytics::Deliver(bool urgent) {
    std::vector<AnalyticsEvent> batch;
    std::vector<std::shared_ptr<AnalyticsReceiver>> receivers;
    {
        std::lock_guard lock(mutex_);
        // A receiver that tracks while being fed leaves its events for the next flush.
        if (flushing_) return;
        flushing_ = true;
        batch.swap(queue_);
        // Copying the pointers keeps each receiver alive during the loop, even if ClearReceivers
        // or Reset runs meanwhile.
        receivers = receivers_;
    }
    for (const auto& receiver : receivers) {
        try {
            if (!batch.empty()) receiver->Receive(batch);
            receiver->Tick(urgent);
        } catch (const std::exception& e) {
            Log::ErrorF("analytics: receiver failed: {0}", e.what());
        }
    }
    std::lock_guard lock(mutex_);
    flushing_ = false;
}

void Analytics::Flush() { Deliver(true); }

void Analytics::Tick() { Deliver(false); }

// Holds its own pointer to the uploader, so replacing it during the wait is harmless to this loop.
// A negative limit counts as 0: the flush is still done, but nothing is waited for.
void Analytics::FlushAndWait(double maxSeconds) {
    Deliver(true);
    const std::shared_ptr<AnalyticsUploader> upload = uploader();
    if (!upload) return;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::max(0.0, maxSeconds)));
    // Goes on while events remain and either a request is under way or the uploader isn't failing.
    // A failing uploader thus gets to finish its current request, but its next retry isn't waited
    // for.
    while (upload->queued() > 0 && (upload->inFlight() || !upload->failing()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The receivers' Tick is called from here because this loop blocks the caller's own
        // frames; events tracked meanwhile are handed over too.
        Deliver(false);
    }
}

void Analytics::SetBatchSize(std::size_t size) {
    std::lock_guard lock(mutex_);
    batchSize_ = size;
}

std::size_t Analytics::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::shared_ptr<AnalyticsUploader> Analytics::uploader() const {
    std::lock_guard lock(mutex_);
    return uploader_;
}

// Clears the path without saving, so the state file on disk keeps its content and nothing more is
// written until Configure sets a folder again. flushing_ is left alone because a delivery in
// progress clears it itself.
void Analytics::Reset() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    receivers_.clear();
    uploader_.reset();
    dynamic_.reset();
    superProperties_ = Json::object();
    stateFile_.clear();
    deviceId_.clear();
    distinctId_.clear();
    accountId_.clear();
    firstEvents_.clear();
    clockOffsetMs_ = 0;
    batchSize_ = kDefaultBatchSize;
    logEnabled_ = false;
}

// The device id must come first, since the distinct id falls back to it. Nothing is written here;
// a caller that needs the ids kept must follow with SaveStateLocked.
void Analytics::EnsureIdentityLocked() {
    if (deviceId_.empty()) deviceId_ = RandomId();
    if (distinctId_.empty()) distinctId_ = deviceId_;
}

// Rewrites the complete state each time, with the first-event names as a JSON array, the form
// Configure reads. A failed write is logged and the values in memory stay in use.
void Analytics::SaveStateLocked() {
    if (stateFile_.empty()) return;
    Json state = {{"deviceId", deviceId_},
                  {"distinctId", distinctId_},
                  {"accountId", accountId_},
                  {"firstEvents", firstEvents_}};
    std::string error;
    if (!WriteFileAtomically(stateFile_, state.dump(), error)) Log::ErrorF("analytics: {0}", error);
}

}  // namespace tessary
