#pragma once
// The status and header fields of the last HTTP response of a transfer, fed one
// header line at a time by libcurl's header callback. Redirects and interim
// (1xx) responses each start with a status line, which resets the record, so
// what remains after the transfer is the final response's head.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::webdetail {

struct ResponseHead {
    long status = 0;
    // Lower-case field names; repeated fields are joined with ", ".
    std::map<std::string, std::string> headers;

    // One raw line as libcurl delivers it (with or without the trailing CR LF).
    void AddLine(std::string_view line);
    const std::string* Find(const std::string& lowerName) const;
    // The Content-Length field, when present and a plain decimal number.
    std::optional<uint64_t> ContentLength() const;
};

// Parses a plain unsigned decimal number (no sign, no spaces, no overflow).
std::optional<uint64_t> ParseDecimal(std::string_view text);

}  // namespace tessary::webdetail
