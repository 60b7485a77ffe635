/*
 * Passes log lines that meet the minimum level to the registered sinks. One process-wide LogState
 * holds the sinks, the level and the mutex that the Log methods here lock before using either.
 * Write keeps the lock while the sinks run, so a sink must not call Log itself: std::mutex is not
 * recursive.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<ConsoleLogSink>()};
    LogLevel minimum = LogLevel::Info;
};

// A function-local static is built on first use, so logging also works from other static
// initialisers.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "error";
        case LogLevel::Warning: return "warning";
        case LogLevel::Info: return "info";
    }
    return "info";
}

bool ParseLogLevel(std::string_view text, LogLevel& out) {
    for (LogLevel level : {LogLevel::Error, LogLevel::Warning, LogLevel::Info}) {
        // Comparing with LogLevelName keeps parsing and naming in step; the match is
        // case-sensitive.
        if (text == LogLevelName(level)) {
            out = level;
            return true;
        }
    }
    return false;
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Larger values are less severe: with the minimum at Warning (1), Info (2) is dropped and
    // Error (0) passes.
    if (level > state.minimum) return;
    for (const auto& sink : state.sinks) sink->Write(level, message);
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

LogLevel Log::MinimumLevel() {
    std::lock_guard lock(State().mutex);
    return State().minimum;
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(State().mutex);
    // Duplicates are not filtered, so a sink added twice receives each line twice.
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    // Compares pointers and removes every matching entry; an unregistered sink changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::ClearSinks() {
    std::lock_guard lock(State().mutex);
    State().sinks.clear();
}

void Log::Reset() {
    std::lock_guard lock(State().mutex);
    State().sinks.assign(1, std::make_shared<ConsoleLogSink>());
    State().minimum = LogLevel::Info;
}

}  // namespace tessary
