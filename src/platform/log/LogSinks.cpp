/*
 * Delivers log lines to the console, a file or memory. The console and file sinks share WriteLine;
 * the capture sink stores entries under its own mutex, because its readers do not hold the lock
 * that Log::Write takes. ScopedLogCapture ties the registration of a capture sink to its own
 * lifetime.
 */
#include "platform/log/LogSinks.h"

#include <algorithm>

namespace tessary {
namespace {

void WriteLine(std::FILE* file, LogLevel level, std::string_view message) {
    std::string_view name = LogLevelName(level);
    // The explicit lengths are needed because a string_view need not end in a zero byte.
    std::fprintf(file, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
    // Flushed per line, so that text does not stay in the stdio buffer if the process dies.
    std::fflush(file);
}

}  // namespace

void ConsoleLogSink::Write(LogLevel level, std::string_view message) {
    WriteLine(level == LogLevel::Info ? stdout : stderr, level, message);
}

// Append mode keeps existing content, and binary mode leaves newlines untranslated. A failed open
// leaves file_ null, and Write then drops its lines.
FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view message) {
    if (file_) WriteLine(file_, level, message);
}

void CaptureLogSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    // Copies the text, since the view need not outlive this call.
    entries_.push_back({level, std::string(message)});
}

// Returns a copy, so the caller can walk it without the lock while other threads keep logging.
std::vector<LogEntry> CaptureLogSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

// The search is case-sensitive, and an empty fragment matches any entry of that level.
bool CaptureLogSink::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(fragment) != std::string::npos;
    });
}

bool CaptureLogSink::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.message.find(fragment) != std::string::npos; });
}

std::string CaptureLogSink::Text() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const LogEntry& e : entries_) text.append(e.message).append("\n");
    return text;
}

size_t CaptureLogSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

// Adds to the sinks already installed, so captured lines still reach those too.
ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureLogSink>()) { Log::AddSink(sink_); }

ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(sink_); }

}  // namespace tessary
