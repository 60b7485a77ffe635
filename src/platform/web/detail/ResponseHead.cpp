/*
 * Collects a response head line by line and answers lookups on it. A status line clears what came
 * before, and each field line after it is stored under its lower-cased name. Numbers go through
 * one strict decimal parser, so a malformed value reads as absent, not as zero.
 */
#include "platform/web/detail/ResponseHead.h"

#include <limits>

namespace tessary::webdetail {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

std::optional<uint64_t> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so nothing wraps. With value 1844674407370955161, a digit 5
        // gives exactly the 64-bit maximum and passes; for a digit 6 the limit drops to
        // 1844674407370955160 and the number is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

void ResponseHead::AddLine(std::string_view line) {
    line = Trim(line);
    if (line.empty()) return;  // end of a header block
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        // "HTTP/1.1 206 Partial Content" or "HTTP/2 200": a new response begins.
        status = 0;
        headers.clear();
        size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view code = line.substr(space + 1, 3);
            // A code cut short, as in "HTTP/1.1 20", leaves the status at 0.
            if (auto value = ParseDecimal(code); value && code.size() == 3)
                status = static_cast<long>(*value);
        }
        return;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return;
    std::string name(Trim(line.substr(0, colon)));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::string_view value = Trim(line.substr(colon + 1));
    // A repeated field extends the stored value. Two Content-Length lines of 5 become "5, 5",
    // which ContentLength then rejects as not a plain number.
    auto [it, inserted] = headers.try_emplace(std::move(name), value);
    if (!inserted) {
        it->second += ", ";
        it->second += value;
    }
}

// The pointer leads into the map, so it is valid only until the next status line clears the
// headers.
const std::string* ResponseHead::Find(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? nullptr : &it->second;
}

std::optional<uint64_t> ResponseHead::ContentLength() const {
    const std::string* value = Find("content-length");
    if (!value) return std::nullopt;
    return ParseDecimal(*value);
}

}  // namespace tessary::webdetail
