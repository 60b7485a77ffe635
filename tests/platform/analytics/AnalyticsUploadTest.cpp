// [analytics] The upload queue against a loopback receiver: batches, a receiver that is down or
// answers 5xx keeps the events, a 4xx drops its batch once, and a restart sends each event once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsUploader.h"
#include "platform/app/TempFolder.h"
#include "platform/log/LogSinks.h"

namespace tessary::test {
namespace {

// A receiver whose answer status the test chooses; it records the ids of the events it took.
class Receiver {
public:
    // Binds first, then starts the serving thread, then waits until the server reports that it
    // runs, so a test can use Url() and the destructor at once.
    Receiver() {
        // One request per connection, so no server thread sits waiting on an idle connection when
        // the receiver is stopped.
        server_.set_keep_alive_max_count(1);
        // The handler runs on the server's threads while the test thread reads the results, so the
        // fields it touches are used under mutex_. Parsing comes before the lock and the counter:
        // a body that is not JSON throws and is not counted.
        server_.Post("/logbus", [this](const httplib::Request& request, httplib::Response& response) {
            const nlohmann::json batch = nlohmann::json::parse(request.body);
            std::lock_guard lock(mutex_);
            // Counted before the status is looked at, so Requests() includes the refused attempts
            // that the retry test waits for.
            ++requests_;
            response.status = status_;
            if (status_ != 200) return;
            appId_ = batch["appId"];
            for (const auto& event : batch["events"]) {
                ids_.push_back(event["id"]);
                // A missing name is recorded as an empty string, which keeps ids_ and names_ at
                // one entry per event.
                names_.push_back(event.value("name", ""));
            }
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop runs would be lost.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes listen_after_bind() return, so the join can end. The join has to come before
    // the members go, since the thread uses them and a std::thread destroyed while joinable
    // terminates the process.
    ~Receiver() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/logbus"; }
    void SetStatus(int status) {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    // Returns a copy made under the lock, because a request may append to the vector while the
    // caller reads its result.
    std::vector<std::string> Ids() {
        std::lock_guard lock(mutex_);
        return ids_;
    }
    std::vector<std::string> Names() {
        std::lock_guard lock(mutex_);
        return names_;
    }
    int Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string AppId() {
        std::lock_guard lock(mutex_);
        return appId_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    int status_ = 200;
    int requests_ = 0;
    std::string appId_;
    std::vector<std::string> ids_, names_;
};

// Analytics is one instance for the whole process, so it is reset before and after each test. The
// second reset runs in the destructor body, while the temporary folder and the log capture still
// exist.
class AnalyticsUploadTest : public ::testing::Test {
protected:
    AnalyticsUploadTest() { Analytics::Instance().Reset(); }
    ~AnalyticsUploadTest() override { Analytics::Instance().Reset(); }

    AnalyticsConfig Config(const std::string& url) {
        AnalyticsConfig config;
        config.appId = "0123456789abcdef0123456789abcdef";
        config.serverUrl = url;
        config.dataFolder = temp.path().string();
        config.uploadBatch = 2;
        return config;
    }
    void Configure(const std::string& url) {
        std::string error;
        ASSERT_TRUE(Analytics::Instance().Configure(Config(url), error)) << error;
        // Set after Configure, as the uploader is taken from the configured instance. Without a
        // first delay, several retries fit into the five seconds of TickUntil.
        Analytics::Instance().uploader()->SetFirstRetryDelay(0);
    }
    // Ticks (as frames do) until `done` or about five seconds.
    template <class F>
    void TickUntil(F done) {
        // The condition is tested before the first tick. Running out of time is not reported here,
        // so callers check the outcome themselves.
        for (int i = 0; i < 1000 && !done(); ++i) {
            Analytics::Instance().Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::size_t Queued() { return Analytics::Instance().uploader()->queued(); }
    // Nothing waits in the SDK or the upload queue, and no request is out.
    bool Idle() {
        return Analytics::Instance().pending() == 0 && Queued() == 0 && !Analytics::Instance().uploader()->inFlight();
    }

    ScopedLogCapture log;
    TempFolder temp;
};

TEST_F(AnalyticsUploadTest, EventsArriveInBatchesWithTheirPropertiesAndLeaveTheQueue) {
    Receiver receiver;
    Configure(receiver.Url());
    Analytics& analytics = Analytics::Instance();
    analytics.SetSuperProperties({{"channel", "qm"}});
    // Three events at two per batch take two requests, and their order has to survive the split.
    for (const char* name : {"a", "b", "c"}) analytics.Track(name, {{"n", name}});
    analytics.Tick();
    TickUntil([&] { return Idle(); });
    EXPECT_EQ(receiver.Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(receiver.Requests(), 2) << "batches of two";
    EXPECT_EQ(receiver.AppId(), "0123456789abcdef0123456789abcdef");
    std::ifstream queue(temp.path() / AnalyticsUploader::kQueueFile);
    std::string line;
    // A missing file, an empty one and an empty first line all pass; a stored event left in the
    // first line does not.
    EXPECT_FALSE(std::getline(queue, line) && !line.empty()) << "the queue file is empty once sent";
}

TEST_F(AnalyticsUploadTest, A5xxKeepsTheBatchAndA4xxDropsItOnce) {
    Receiver receiver;
    Configure(receiver.Url());
    Analytics& analytics = Analytics::Instance();
    receiver.SetStatus(503);
    analytics.Track("kept");
    // One event and three requests mean that the same event was sent again at least twice.
    TickUntil([&] { return receiver.Requests() >= 3; });
    EXPECT_EQ(Queued(), 1u) << "retried, never dropped";
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "HTTP 503"));
    receiver.SetStatus(200);
    TickUntil([&] { return Idle(); });
    EXPECT_EQ(receiver.Names(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(log->Contains(LogLevel::Info, "the receiver answers again"));

    receiver.SetStatus(400);
    analytics.Track("refused");
    TickUntil([&] { return Idle(); });
    // Taken once the refused batch has left the queue. Sent again alone, that batch would raise
    // the count by two; sent again together with "after", it would show up in Names(). Both checks
    // are therefore needed.
    const int requests = receiver.Requests();
    receiver.SetStatus(200);
    analytics.Track("after");
    TickUntil([&] { return Idle(); });
    EXPECT_EQ(receiver.Names(), (std::vector<std::string>{"kept", "after"}));
    EXPECT_EQ(receiver.Requests(), requests + 1) << "the refused batch was sent once";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "refused a batch of 1 events (HTTP 400)"));
}

TEST_F(AnalyticsUploadTest, EventsQueuedWhileTheReceiverIsDownAreSentOnceAfterARestart) {
    std::string url;
    {
        // Lives just long enough to yield a port that was free; its destructor closes it, so
        // uploads to this URL fail to connect.
        Receiver gone;
        url = gone.Url();
    }  // nothing listens there now
    Configure(url);
    Analytics& analytics = Analytics::Instance();
    analytics.FirstTrack("install");
    analytics.Track("enter", {{"inner_version", "1"}});
    // Waits for the failure state and not for Idle(), since the queue cannot drain without a
    // receiver.
    TickUntil([&] { return analytics.uploader()->failing(); });
    EXPECT_EQ(Queued(), 2u);
    const std::string device = analytics.DeviceId();
    // The process goes without a word (the file is all that is left), and starts again.
    analytics.Reset();
    // Opened for appending, so the two stored events stay in front of the fragment. The load has
    // to skip the broken line and still send both.
    std::ofstream(temp.path() / AnalyticsUploader::kQueueFile, std::ios::app) << "{\"cut\":";  // a torn append

    Receiver receiver;
    Configure(receiver.Url());
    EXPECT_EQ(analytics.DeviceId(), device) << "the device id is kept in the data folder";
    analytics.FirstTrack("install");  // sent before: dropped
    TickUntil([&] { return Idle(); });
    analytics.FlushAndWait(1);
    EXPECT_EQ(receiver.Names(), (std::vector<std::string>{"install", "enter"}));
    const std::vector<std::string> ids = receiver.Ids();
    // A set drops duplicates, so equal sizes mean that no id arrived twice.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "1 damaged lines"));
}

TEST(AnalyticsReceiverUrlTest, HttpsOrALoopbackReceiverOnly) {
    // Plain http needs a loopback host, compared whole: "127.0.0.1.evil" merely begins like one,
    // and a user name before the address is refused too. The scheme may be in upper case, and
    // https still needs a host.
    const std::pair<const char*, bool> cases[] = {
        {"https://collect.example/logbus", true},  {"http://127.0.0.1:9/logbus", true},
        {"HTTP://localhost/logbus", true},         {"http://[::1]:80/logbus", true},
        {"http://10.0.0.2/logbus", false},         {"http://127.0.0.1.evil/logbus", false},
        {"http://user:pw@127.0.0.1/logbus", false}, {"ftp://127.0.0.1/logbus", false},
        {"https:///logbus", false},
    };
    for (const auto& [url, ok] : cases) {
        std::string error;
        EXPECT_EQ(AnalyticsUploader::CheckReceiverUrl(url, error), ok) << url << ": " << error;
    }
    Analytics::Instance().Reset();
    AnalyticsConfig config;
    config.serverUrl = "http://192.168.1.5/logbus";
    std::string error;
    EXPECT_FALSE(Analytics::Instance().Configure(config, error));
    // A refused configuration leaves no uploader behind, so there is nothing that could send.
    EXPECT_EQ(Analytics::Instance().uploader(), nullptr);
}

}  // namespace
}  // namespace tessary::test
