/*
 * Parses the two HTTP range fields into inclusive byte positions. ParseContentRange is strict and
 * gives none for text it cannot use, while ResolveRange falls back to the whole file and keeps
 * Unsatisfiable for well-formed ranges that select no byte.
 */
#include "platform/web/HttpRange.h"

#include "platform/web/detail/ResponseHead.h"

namespace tessary {
namespace {

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Only s is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<ContentRange> ParseContentRange(std::string_view value) {
    using webdetail::ParseDecimal;
    value = TrimSpaces(value);
    if (!StartsWithNoCase(value, "bytes ")) return std::nullopt;
    value = TrimSpaces(value.substr(6));
    size_t dash = value.find('-');
    size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash)
        return std::nullopt;
    auto first = ParseDecimal(value.substr(0, dash));
    auto last = ParseDecimal(value.substr(dash + 1, slash - dash - 1));
    if (!first || !last || *first > *last) return std::nullopt;
    ContentRange range{*first, *last, std::nullopt};
    std::string_view complete = value.substr(slash + 1);
    if (complete != "*") {
        auto length = ParseDecimal(complete);
        // Positions count from 0, so for a length of 200 the highest valid last is 199.
        if (!length || *last >= *length) return std::nullopt;
        range.completeLength = *length;
    }
    return range;
}

RangeResolution ResolveRange(std::string_view value, uint64_t size) {
    using webdetail::ParseDecimal;
    using Kind = RangeResolution::Kind;
    value = TrimSpaces(value);
    if (!StartsWithNoCase(value, "bytes=")) return {};
    std::string_view spec = TrimSpaces(value.substr(6));
    if (spec.find(',') != std::string_view::npos) return {};
    size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return {};
    std::string_view firstText = TrimSpaces(spec.substr(0, dash));
    std::string_view lastText = TrimSpaces(spec.substr(dash + 1));
    if (firstText.empty()) {
        // Suffix range: the last n bytes.
        auto suffix = ParseDecimal(lastText);
        if (!suffix) return {};
        if (*suffix == 0 || size == 0) return {Kind::Unsatisfiable, 0, 0};
        // With size 1000, "-300" gives 700-999; "-5000" is limited to 1000 bytes and gives 0-999.
        uint64_t n = *suffix < size ? *suffix : size;
        return {Kind::Partial, size - n, size - 1};
    }
    auto first = ParseDecimal(firstText);
    if (!first) return {};
    uint64_t last = size == 0 ? 0 : size - 1;
    if (!lastText.empty()) {
        auto parsed = ParseDecimal(lastText);
        // A reversed range such as "5-3" counts as malformed and yields Whole, not Unsatisfiable.
        if (!parsed || *parsed < *first) return {};
        // An end past the file is cut back: "900-5000" of 1000 bytes becomes 900-999.
        if (*parsed < last) last = *parsed;
    }
    // This also catches an empty resource, where every first position is at or past size 0.
    if (*first >= size) return {Kind::Unsatisfiable, 0, 0};
    return {Kind::Partial, *first, last};
}

}  // namespace tessary
