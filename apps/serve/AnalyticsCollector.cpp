/*
 * Runs a small HTTP server on loopback that turns posted event batches into text lines for a sink
 * and answers location lookups with a fixed record. Start binds the port on the caller's thread
 * and then serves from a background thread until Stop, which the destructor also calls. A batch is
 * parsed and described in full before its first line reaches the sink, so a refused batch yields
 * one refusal line and no event lines. The request handlers share nothing but the sink, which is
 * set in the constructor and not replaced later.
 */
#include "AnalyticsCollector.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/json/JsonRead.h"

namespace tessary {
namespace {

// 4 << 20 is 4194304 bytes, or 4 MiB. The HTTP library refuses a larger body itself, so Batch
// never sees it.
constexpr std::size_t kMaxBatchBytes = 4u << 20;

// "track enter {...} (id ..., device ...)"; false with `error` for an object that is not an event.
bool Describe(const nlohmann::json& event, std::string& line, std::string& error) {
    // A missing key and a value that is not a string both read as empty, so an event with a
    // numeric id is refused just like one without an id.
    const auto text = [&event](const char* key) {
        const auto it = event.find(key);
        return it != event.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!event.is_object() || text("kind").empty() || text("id").empty()) {
        error = "every event needs a kind and an id";
        return false;
    }
    line = text("kind");
    if (!text("name").empty()) line += " " + text("name");
    // Properties of any JSON type are written as compact JSON on the same line.
    if (const auto p = event.find("properties"); p != event.end()) line += " " + p->dump();
    line += " (id " + text("id");
    if (!text("accountId").empty()) line += ", account " + text("accountId");
    // The device is written even when empty, unlike the name and the account, which are left out.
    line += ", device " + text("deviceId") + ")";
    return true;
}

}  // namespace

// Keeps the HTTP library out of the header. It lives on the heap at a fixed address, so the
// handlers can hold a plain pointer to it.
struct AnalyticsCollector::Impl {
    std::function<void(const std::string&)> sink;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // `error` doubles as the failure flag: whichever check fills it, the batch ends in one 400
    // answer.
    void Batch(const httplib::Request& request, httplib::Response& response) {
        nlohmann::json batch;
        std::string error;
        std::vector<std::string> lines;
        // The branch is empty because ReadJson has already put its message into `error`.
        if (!ReadJson(request.body, "batch", batch, error)) {
        } else if (!batch.is_object() || !batch.contains("events") || !batch["events"].is_array()) {
            error = "a batch is an object with an \"events\" list";
        } else {
            // The null default makes a missing or non-string appId an empty string instead of an
            // exception.
            const std::string appId = batch.value("appId", nlohmann::json()).is_string()
                                          ? batch["appId"].get<std::string>()
                                          : std::string();
            for (const nlohmann::json& event : batch["events"]) {
                std::string line;
                // The first bad event ends the loop and sinks the whole batch, including the good
                // events before it.
                if (!Describe(event, line, error)) break;
                lines.push_back("analytics " + appId + ": " + line);
            }
        }
        if (!error.empty()) {
            sink("analytics: refused a batch: " + error);
            response.status = 400;
            response.set_content(nlohmann::json({{"code", 400}, {"error", error}}).dump(), "application/json");
            return;
        }
        for (const std::string& line : lines) sink(line);
        response.set_content(R"({"code":0})", "application/json");
    }

    static void Lookup(const httplib::Request& request, httplib::Response& response) {
        // The group is empty for /json and /json/, which then answer with the loopback address;
        // /json/abc answers with "query" set to "abc".
        std::string query = request.matches.size() > 1 ? request.matches[1].str() : std::string();
        if (query.empty()) query = "127.0.0.1";
        const nlohmann::json answer = {
            {"status", "success"},    {"country", "本机"},        {"countryCode", "LO"},
            {"region", "LB"},         {"regionName", "Loopback"}, {"city", "Loopback"},
            {"zip", ""},              {"lat", 0.0},               {"lon", 0.0},
            {"timezone", "UTC"},      {"isp", "tessary-serve"},   {"org", "tessary-serve"},
            {"query", query}};
        response.set_content(answer.dump(), "application/json");
    }
};

AnalyticsCollector::AnalyticsCollector(std::function<void(const std::string&)> lineSink)
    : impl_(std::make_unique<Impl>()) {
    // The library handles requests on several threads, so the sink can be called from more than
    // one at a time.
    impl_->sink = std::move(lineSink);
    impl_->server.set_payload_max_length(kMaxBatchBytes);
    // An idle kept-alive connection occupies a server thread until this many seconds pass, and
    // Stop() waits for those threads.
    impl_->server.set_keep_alive_timeout(2);
    Impl* impl = impl_.get();
    impl_->server.Post("/logbus", [impl](const httplib::Request& request, httplib::Response& response) {
        impl->Batch(request, response);
    });
    impl_->server.Get(R"(/json(?:/([0-9A-Za-z.:\-]*))?)",
                      [](const httplib::Request& request, httplib::Response& response) {
                          Impl::Lookup(request, response);
                      });
}

AnalyticsCollector::~AnalyticsCollector() { Stop(); }

bool AnalyticsCollector::Start(int port, std::string& error) {
    // A joinable thread is what "running" means here; Stop() tests the same thing.
    if (impl_->thread.joinable()) {
        error = "already running";
        return false;
    }
    // Kept for the error message, since `port` becomes -1 when binding fails.
    const int requested = port;
    if (port == 0) {
        port = impl_->server.bind_to_any_port("127.0.0.1");
    } else if (!impl_->server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(requested) + ": " + std::strerror(errno);
        return false;
    }
    impl_->port = port;
    Impl* impl = impl_.get();
    // Binding has already happened, so a busy port is reported by Start and not lost on this
    // thread. listen_after_bind blocks until the server is stopped.
    impl_->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // Waits for the accept loop, up to 5000 naps of a millisecond, because a stop() issued before
    // the loop runs has no effect and the join would then hang.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void AnalyticsCollector::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    // After the join the thread is no longer joinable, so a second Stop(), such as the
    // destructor's, does nothing.
    impl_->thread.join();
}

// 0 before the first successful Start; after Stop it still gives the last port.
int AnalyticsCollector::Port() const { return impl_->port; }

}  // namespace tessary
