#pragma once
// Standard sinks: the console (stderr for errors and warnings, stdout for
// information), a file, and an in-memory capture for tests.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace tessary {

class ConsoleLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
};

// Appends one line per message to a file; the file stays open for the run.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view message) override;

private:
    std::FILE* file_ = nullptr;
};

struct LogEntry {
    LogLevel level;
    std::string message;
};

class CaptureLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
    std::vector<LogEntry> Entries() const;
    // True when some captured line at `level` contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;
    bool Contains(std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    // Every captured line, one per line (for test failure messages).
    std::string Text() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// Installs a capture sink for the lifetime of the scope (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureLogSink& operator*() { return *sink_; }
    CaptureLogSink* operator->() { return sink_.get(); }

private:
    std::shared_ptr<CaptureLogSink> sink_;
};

}  // namespace tessary
