#pragma once
// FrameTrace: what the client spends its frames on, as a trace-event JSON file (the "JSON object
// format" every trace viewer opens: {"traceEvents": [...]}), written while the run goes on.
//
//   trace::Start("/tmp/run.trace.json", error);   // the client's --trace FILE
//   { trace::Scope s("frame", "Update"); ... }     // one complete event ("ph": "X") per scope
//   trace::Stop();                                 // closes the list and the file
//
// Events carry a category ("frame", "task", "script", "asset", "download", "web"), a name, the start
// and duration in microseconds since Start, and the thread (the thread that called Start is "main",
// others are numbered in the order they first traced). Any thread may trace.
//
// Cost when tracing is off: one atomic load (a plain load on common machines) and a branch per
// event; a Scope copies its name only when tracing is on. Hot code passes static names.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary::trace {

namespace detail {
inline std::atomic<bool> enabled{false};
}

inline bool On() { return detail::enabled.load(std::memory_order_acquire); }

// Opens (truncates) `path` and starts tracing; false with `error` when the file cannot be written.
// Starting again first stops the running trace.
bool Start(const std::string& path, std::string& error);
// Ends the event list and closes the file; false when writing failed along the way. Nothing when
// not tracing.
bool Stop();

// Microseconds since Start (steady clock).
double NowMicros();
// A complete event from `startMicros` to now. `args`: a JSON object's members without braces
// (`"frame": 3`), or empty.
void Complete(std::string_view category, std::string_view name, double startMicros,
              std::string_view args = {});

// An address as a trace name: without its query and fragment, which may carry keys or tokens.
inline std::string WithoutQuery(std::string_view url) {
    return std::string(url.substr(0, url.find_first_of("?#")));
}

// One complete event around its lifetime.
class Scope {
public:
    Scope(const char* category, std::string_view name) {
        if (On()) Begin(category, name);
    }
    // With arguments (see Complete); they are formatted only when tracing is on.
    Scope(const char* category, std::string_view name, std::string_view key, std::int64_t value) {
        if (On()) {
            Begin(category, name);
            args_ = "\"" + std::string(key) + "\": " + std::to_string(value);
        }
    }
    ~Scope() {
        if (active_) Complete(category_, name_, start_, args_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    void Begin(const char* category, std::string_view name) {
        active_ = true;
        category_ = category;
        name_.assign(name);
        start_ = NowMicros();
    }

    bool active_ = false;
    const char* category_ = "";
    double start_ = 0.0;
    std::string name_;
    std::string args_;
};

}  // namespace tessary::trace
