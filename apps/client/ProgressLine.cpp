/*
 * Turns the update window's status text and progress into one line of text and keeps that line
 * current on a terminal or in a plain log. Update stores the latest state and decides whether it
 * is worth writing. DrawLocked formats it and cuts it to the terminal width, and RedrawLocked puts
 * the stored line on screen. Message and WriteAbove clear the line, write their own output and put
 * the same line back. A single mutex guards all mutable state, so the methods ending in Locked
 * must be called with it held.
 */
#include "ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tessary::client {
namespace {

// Terminal escape that erases from the cursor to the end of the row without moving the cursor.
constexpr const char* kClearToEnd = "\x1b[K";

// Decodes the UTF-8 character at `pos`; a malformed or cut sequence yields U+FFFD over one byte.
char32_t NextCodePoint(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // One byte is the length for ASCII and for every failure below, so a caller that steps by
    // length gets past a bad byte and tries again at the next one.
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t count = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        count = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end of the text
    // is not read past its end.
    if (pos + count > text.size()) return 0xFFFD;
    for (std::size_t i = 1; i < count; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0xFFFD;
        // Each continuation byte adds six bits: E6 AD A3 starts as 6, becomes 0x1AD after AD and
        // 0x6B63 after A3.
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Smallest code point that needs each byte count, indexed by that count. It refuses overlong
    // forms: C0 80 decodes to 0, below the 0x80 needed for two bytes. Surrogates and values past
    // 0x10FFFF are refused too.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[count] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    length = count;
    return cp;
}

struct Range {
    char32_t first, last;
};

// Both ends of a range are inclusive, and the ranges need no order because each is tried in turn.
bool InRanges(char32_t cp, const Range* ranges, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (cp >= ranges[i].first && cp <= ranges[i].last) return true;
    }
    return false;
}

int CodePointColumns(char32_t cp) {
    static constexpr Range kZeroWidth[] = {{0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
                                           {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
                                           {0xFE20, 0xFE2F}};
    static constexpr Range kWide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
    if (InRanges(cp, kZeroWidth, std::size(kZeroWidth))) return 0;
    if (InRanges(cp, kWide, std::size(kWide))) return 2;
    // U+FFFD is in neither table, so a malformed byte takes one column.
    return 1;
}

}  // namespace

int ProgressPercent(float progress) {
    // Written as a negated comparison because every comparison with NaN is false; `progress <=
    // 0.0f` would let NaN through to the integer cast.
    if (!(progress > 0.0f)) return 0;  // also NaN
    if (progress >= 1.0f) return 100;
    // The small bias keeps 0.29f (stored as 0.2899999...) at 29.
    return static_cast<int>(std::floor(static_cast<double>(progress) * 100.0 + 1e-4));
}

// Bytes of other multi-byte characters stay as they are, so the UTF-8 text remains readable. A C1
// control takes two bytes and becomes one space, so the result can be shorter than the input.
std::string PrintableText(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x20 || c == 0x7F) {
            out[i] = ' ';
        } else if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(out[i + 1]) <= 0x9F) {
            // U+0080..U+009F: the C1 controls (CSI among them) some terminals still obey.
            out.replace(i, 2, " ");
        }
    }
    return out;
}

std::string FormatProgressLine(std::string_view tips, float progress) {
    const int percent = ProgressPercent(progress);
    // Rounded down to whole cells: 45 percent gives 45 * 20 / 100 = 9 filled cells, and 99 percent
    // gives 19, so the bar is full only at 100. The count never exceeds kProgressBarCells, which
    // keeps the unsigned subtraction below from wrapping.
    const std::size_t filled = static_cast<std::size_t>(percent) * kProgressBarCells / 100;
    std::string line;
    // The 9 is the opening bracket plus the 8 characters of the "] %3d%%  " part.
    line.reserve(kProgressBarCells + 9 + tips.size());
    line += '[';
    line.append(filled, '#');
    line.append(kProgressBarCells - filled, '.');
    char number[16];
    std::snprintf(number, sizeof number, "] %3d%%  ", percent);
    line += number;
    line += PrintableText(tips);
    return line;
}

std::size_t DisplayColumns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t pos = 0, length = 0; pos < text.size(); pos += length) {
        columns += static_cast<std::size_t>(CodePointColumns(NextCodePoint(text, pos, length)));
    }
    return columns;
}

std::string FitToColumns(std::string_view text, std::size_t columns) {
    std::size_t used = 0;
    std::size_t pos = 0;
    for (std::size_t length = 0; pos < text.size(); pos += length) {
        const auto width = static_cast<std::size_t>(CodePointColumns(NextCodePoint(text, pos, length)));
        // Stops before the character that would not fit, leaving pos at its first byte. With 3
        // columns, "ab" followed by a wide character uses 2, would reach 4, and so returns "ab".
        if (used + width > columns) break;
        used += width;
    }
    return std::string(text.substr(0, pos));
}

std::size_t TerminalColumns(int fd) {
    winsize size{};
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

// Keeps a reference to the stream, so the stream must outlive this object.
ProgressLine::ProgressLine(std::ostream& out, bool interactive, int terminalFd)
    : out_(out), interactive_(interactive), terminalFd_(terminalFd) {}

// Takes effect at the next DrawLocked; a line already on screen is put back by RedrawLocked at its
// old width.
void ProgressLine::SetColumns(std::size_t columns) {
    std::lock_guard lock(mutex_);
    columns_ = columns;
}

void ProgressLine::Update(std::string_view tips, float progress, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    active_ = true;
    // Stored even when nothing is drawn below, so that Finish can still show a state that the
    // redraw interval held back.
    tips_.assign(tips);
    progress_ = progress;
    const int percent = ProgressPercent(progress);
    if (interactive_) {
        // The line shows the status text and the whole percent, so nothing else can change it.
        if (drawn_ && tips == drawnTips_ && percent == drawnPercent_) return;
        // New text is drawn at once, a new percent only after the interval. If 45 was drawn at 0
        // ms, 46 at 40 ms is skipped and 47 at 120 ms is drawn.
        if (!drawn_ || tips != drawnTips_ || now - lastDraw_ >= kRedrawInterval) DrawLocked(now);
        return;
    }
    // Integer division compares tenths: 45 to 49 writes nothing, 49 to 50 writes a line. onScreen_
    // stays false here, so Message and WriteAbove have nothing to clear.
    if (!drawn_ || tips != drawnTips_ || percent / 10 != drawnPercent_ / 10) {
        out_ << FormatProgressLine(tips, progress) << '\n' << std::flush;
        drawn_ = true;
        drawnTips_.assign(tips);
        drawnPercent_ = percent;
    }
}

void ProgressLine::Message(std::string_view text) {
    std::lock_guard lock(mutex_);
    // Remembered first because ClearLocked resets onScreen_.
    const bool wasShown = onScreen_;
    if (wasShown) ClearLocked();
    out_ << "[message] " << PrintableText(text) << '\n' << std::flush;
    if (wasShown) RedrawLocked();
}

void ProgressLine::Finish() {
    std::lock_guard lock(mutex_);
    // Draws the last state if the interval held it back, so the line left behind shows the final
    // percent rather than an older one.
    if (interactive_ && active_ && drawn_ &&
        (tips_ != drawnTips_ || ProgressPercent(progress_) != drawnPercent_)) {
        DrawLocked(Clock::now());
    }
    if (onScreen_) out_ << '\n' << std::flush;
    onScreen_ = false;
    active_ = false;
    // With drawn_ false, the next Update writes immediately, whatever its text, percent or time.
    drawn_ = false;
    tips_.clear();
    drawnTips_.clear();
    drawnLine_.clear();
}

void ProgressLine::DrawLocked(Clock::time_point now) {
    std::string line = FormatProgressLine(tips_, progress_);
    // One column stays free: writing the last column makes some terminals wrap at once.
    if (const std::size_t columns = ColumnsLocked(); columns > 1) line = FitToColumns(line, columns - 1);
    drawnLine_ = std::move(line);
    drawn_ = true;
    // Records the full text, not the cut line, because Update compares against the uncut tips.
    drawnTips_ = tips_;
    drawnPercent_ = ProgressPercent(progress_);
    lastDraw_ = now;
    RedrawLocked();
}

void ProgressLine::ClearLocked() {
    // Flushed before returning because the output that follows may go through another stream, such
    // as standard error.
    out_ << '\r' << kClearToEnd << std::flush;
    onScreen_ = false;
}

void ProgressLine::RedrawLocked() {
    // Clearing after the text removes the tail of a longer previous line.
    out_ << '\r' << drawnLine_ << kClearToEnd << std::flush;
    onScreen_ = true;
}

std::size_t ProgressLine::ColumnsLocked() const {
    // Asked again for each draw, so a resized terminal is picked up. A width of 0 means unknown
    // and falls back to the fixed one.
    if (terminalFd_ >= 0) {
        if (const std::size_t columns = TerminalColumns(terminalFd_); columns > 0) return columns;
    }
    return columns_;
}

void ProgressLogSink::Write(LogLevel level, std::string_view message) {
    // The console write runs while the line's mutex is held, so log lines from several threads do
    // not mix with a redraw. The mutex is not recursive: nothing inside the callback may call back
    // into the same ProgressLine.
    line_->WriteAbove([&] { console_.Write(level, message); });
}

}  // namespace tessary::client
