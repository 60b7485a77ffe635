#pragma once
// The engine log: three levels, any number of sinks, UTF-8 text throughout.
//
// Every subsystem writes through Log::Error / Log::Warning / Log::Info. Sinks
// receive each line that passes the minimum level; a test installs a
// CaptureSink to read what was logged. Writing is thread-safe (the web worker
// and socket threads log too); sinks are called under one lock, in order.
#include <fmt/core.h>  // the formatting core only: the formatting itself is in the fmt library

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessary {

enum class LogLevel { Error = 0, Warning = 1, Info = 2 };

std::string_view LogLevelName(LogLevel level);
// Parses "error", "warning" or "info"; false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);

// Runtime composite formatting: "{0}" and "{1}" placeholders, "{{" for a brace.
// A pattern that does not match its arguments yields the pattern itself plus a
// note, never an exception: log lines must not be able to take the frame down.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    try {
        return fmt::vformat(pattern, fmt::make_format_args(args...));
    } catch (const std::runtime_error& e) {  // the library's format_error
        return std::string(pattern) + " [format error: " + e.what() + "]";
    }
}

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

class Log {
public:
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }

    // Composite formats with positional placeholders: Log::ErrorF("找不到Lua文件<{0}>", name).
    template <class... Args>
    static void ErrorF(std::string_view pattern, const Args&... args) {
        Write(LogLevel::Error, Format(pattern, args...));
    }
    template <class... Args>
    static void WarningF(std::string_view pattern, const Args&... args) {
        Write(LogLevel::Warning, Format(pattern, args...));
    }
    template <class... Args>
    static void InfoF(std::string_view pattern, const Args&... args) {
        Write(LogLevel::Info, Format(pattern, args...));
    }

    static void Write(LogLevel level, std::string_view message);

    // Lines above this level are dropped before reaching any sink (default Info: everything).
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // Removes every sink, the console sink included.
    static void ClearSinks();
    // Restores the default: one console sink, minimum level Info.
    static void Reset();
};

}  // namespace tessary
