/*
 * Writes trace events to a JSON file as they happen. Start opens the file and the event list,
 * Complete appends one finished event, and Stop closes both. All of them share one Writer, whose
 * mutex keeps lines from different threads whole. The enabled flag lets callers skip the work
 * cheaply, and Complete checks it again under the lock.
 */
#include "platform/trace/FrameTrace.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tessary::trace {
namespace {

struct Writer {
    std::mutex mutex;
    std::ofstream file;
    // True until the first event is written; it decides whether a comma goes before the next one.
    bool first = true;
    std::chrono::steady_clock::time_point origin;
    std::unordered_map<std::thread::id, int> threads;
};

Writer& State() {
    static Writer writer;
    return writer;
}

// Bytes from 0x80 up pass through unchanged, which keeps UTF-8 text intact. The unsigned cast
// matters where char is signed, since those bytes would otherwise compare below 0x20.
void Escape(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
}

// Under the writer's lock: the small number of the calling thread, announced once with its name.
int ThreadNumber(Writer& w) {
    const auto id = std::this_thread::get_id();
    const auto it = w.threads.find(id);
    if (it != w.threads.end()) return it->second;
    // Start registers its own thread right after clearing the map, so that thread gets 1 and is
    // named "main"; the next becomes 2, "worker 1".
    const int number = static_cast<int>(w.threads.size()) + 1;
    w.threads.emplace(id, number);
    const std::string name = number == 1 ? "main" : "worker " + std::to_string(number - 1);
    w.file << (w.first ? "\n" : ",\n") << R"({"name": "thread_name", "ph": "M", "pid": 1, "tid": )" << number
           << R"(, "args": {"name": ")" << name << "\"}}";
    w.first = false;
    return number;
}

}  // namespace

bool Start(const std::string& path, std::string& error) {
    // Must come before the lock: Stop takes the same non-recursive mutex.
    Stop();
    Writer& w = State();
    std::lock_guard lock(w.mutex);
    w.file.open(path, std::ios::binary | std::ios::trunc);
    if (!w.file) {
        error = "cannot write the trace file " + path;
        return false;
    }
    w.file << "{\"traceEvents\": [";
    w.first = true;
    w.threads.clear();
    w.origin = std::chrono::steady_clock::now();
    ThreadNumber(w);
    // Set last, once the header and origin are in place; the release store pairs with the acquire
    // load in On.
    detail::enabled.store(true, std::memory_order_release);
    return true;
}

bool Stop() {
    Writer& w = State();
    std::lock_guard lock(w.mutex);
    if (!w.file.is_open()) return true;
    detail::enabled.store(false, std::memory_order_relaxed);
    w.file << "\n], \"displayTimeUnit\": \"ms\"}\n";
    w.file.close();
    // Read after close, so a failed final flush counts too, and before clear wipes the error
    // state.
    const bool ok = !w.file.fail();
    w.file.clear();
    return ok;
}

double NowMicros() {
    const auto elapsed = std::chrono::steady_clock::now() - State().origin;
    return std::chrono::duration<double, std::micro>(elapsed).count();
}

void Complete(std::string_view category, std::string_view name, double startMicros, std::string_view args) {
    // Taken before formatting and locking, so waiting for the writer does not lengthen the event.
    const double end = NowMicros();
    std::string line = R"({"name": ")";
    Escape(line, name);
    line += R"(", "cat": ")";
    Escape(line, category);
    char times[96];
    std::snprintf(times, sizeof times, R"(", "ph": "X", "ts": %.3f, "dur": %.3f, "pid": 1, "tid": )",
                  startMicros, end > startMicros ? end - startMicros : 0.0);
    line += times;
    Writer& w = State();
    std::lock_guard lock(w.mutex);
    if (!w.file.is_open() || !On()) return;
    // May write the thread's name event first and clear w.first, so the separator for this line
    // must be chosen afterwards.
    line += std::to_string(ThreadNumber(w));
    if (!args.empty()) {
        line += ", \"args\": {";
        // Copied unescaped; the caller must supply valid JSON members.
        line += args;
        line += "}";
    }
    line += "}";
    w.file << (w.first ? "\n" : ",\n") << line;
    w.first = false;
}

}  // namespace tessary::trace
