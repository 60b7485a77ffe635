#pragma once
// Byte ranges of HTTP: the client side reads Content-Range of a 206 answer,
// the server side resolves a request's Range field against a file size.
// Only single ranges of the "bytes" unit are understood; a multi-range
// request is treated as no range at all (a server may always answer in full).
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary {

// "bytes <first>-<last>/<complete length or *>"
struct ContentRange {
    uint64_t first = 0;
    uint64_t last = 0;                       // inclusive
    std::optional<uint64_t> completeLength;  // none for "*"
};

// None unless the text is a well-formed satisfied range with first <= last < completeLength.
std::optional<ContentRange> ParseContentRange(std::string_view value);

struct RangeResolution {
    enum class Kind {
        Whole,          // no usable range: answer 200 with the whole file
        Partial,        // answer 206 with [first, last]
        Unsatisfiable,  // answer 416 with "bytes */<size>"
    };
    Kind kind = Kind::Whole;
    uint64_t first = 0;
    uint64_t last = 0;  // inclusive
};

// Resolves a Range field ("bytes=a-b", "bytes=a-", "bytes=-n") against a resource of `size` bytes.
// Malformed fields, other units and several ranges resolve to Whole.
RangeResolution ResolveRange(std::string_view value, uint64_t size);

}  // namespace tessary
