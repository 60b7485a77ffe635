#pragma once
// ProgressLine: the update window's bar and status line on the client's standard output.
//
//   [#########...........]  45%  正在下载资源文件,请稍后...1.2MB/3.4MB
//
// On a terminal the line is redrawn in place ("\r", the text, then clear to the end of the line),
// only when it changed: at once when the status text changed, else at most every kRedrawInterval.
// Anything else written to the terminal while the line is up (message lines, log lines through
// ProgressLogSink) first clears it and redraws it below. Elsewhere (a file, a pipe) every change
// of the status text or of the bar's full tenth gives one plain line, so logs stay short.
//
// Thread-safe: log lines come from worker threads too.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/log/LogSinks.h"

namespace tessary::client {

inline constexpr std::size_t kProgressBarCells = 20;

// Whole percent of `progress` (0..1, clamped; NaN counts as 0), rounded down so that 100 means done.
int ProgressPercent(float progress);
// "[#########...........]  45%  <tips>"; control characters in `tips` become spaces.
std::string FormatProgressLine(std::string_view tips, float progress);
// `text` with control characters (C0, DEL) replaced by spaces, so a text cannot move the cursor.
std::string PrintableText(std::string_view text);
// Terminal columns taken by UTF-8 `text`: East Asian wide and fullwidth characters count 2,
// combining marks 0, everything else 1 (a malformed byte counts 1).
std::size_t DisplayColumns(std::string_view text);
// The longest prefix of `text`, cut at a character boundary, that takes at most `columns` columns.
std::string FitToColumns(std::string_view text, std::size_t columns);
// The width of the terminal on `fd`, or 0 when it is not a terminal or does not say.
std::size_t TerminalColumns(int fd);

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kRedrawInterval = std::chrono::milliseconds(100);

    // `interactive`: `out` is a terminal. With `terminalFd` >= 0 its width is read at each redraw, so
    // the line never wraps (a wrapped line cannot be redrawn in place).
    ProgressLine(std::ostream& out, bool interactive, int terminalFd = -1);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool interactive() const { return interactive_; }
    // Fixed width for the interactive line (0: no limit); used when no terminal fd was given.
    void SetColumns(std::size_t columns);

    // The window's state in this frame.
    void Update(std::string_view tips, float progress, Clock::time_point now);
    // "[message] <text>" on a line of its own.
    void Message(std::string_view text);
    // The window went away: a pending interactive redraw is made, the terminal line is ended with a
    // newline, and the next Update starts a new line.
    void Finish();

    // Runs `write` (output to the same terminal, e.g. a log line) with the progress line cleared,
    // then redraws it.
    template <class Write>
    void WriteAbove(Write&& write) {
        std::lock_guard lock(mutex_);
        const bool wasShown = onScreen_;
        if (wasShown) ClearLocked();
        write();
        if (wasShown) RedrawLocked();
    }

private:
    void DrawLocked(Clock::time_point now);
    void ClearLocked();
    void RedrawLocked();
    std::size_t ColumnsLocked() const;

    std::mutex mutex_;
    std::ostream& out_;
    const bool interactive_;
    const int terminalFd_;
    std::size_t columns_ = 0;

    // The state last given to Update since the last Finish.
    bool active_ = false;
    std::string tips_;
    float progress_ = 0.0f;
    // What was last written: status text and percent (interactive) or bar tenth (plain lines).
    bool drawn_ = false;
    std::string drawnTips_;
    int drawnPercent_ = 0;
    std::string drawnLine_;
    Clock::time_point lastDraw_{};
    bool onScreen_ = false;  // the interactive line is on the terminal, unterminated
};

// The console log sink for a client with a progress line: the same "[level] message" lines on
// standard output (information) and standard error (warnings, errors), written around the line.
class ProgressLogSink : public LogSink {
public:
    explicit ProgressLogSink(std::shared_ptr<ProgressLine> line) : line_(std::move(line)) {}
    void Write(LogLevel level, std::string_view message) override;

private:
    std::shared_ptr<ProgressLine> line_;
    ConsoleLogSink console_;
};

}  // namespace tessary::client
