// The parsers platform/web applies to what a server sends: Content-Range, header lines and
// the part record left on disk; and the Range field the development server reads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/web/HttpRange.h"
#include "platform/web/detail/PartMeta.h"
#include "platform/web/detail/ResponseHead.h"

// All the parsers get the same whole input, so one corpus serves them all and any of them may
// refuse it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    uint64_t fileSize = 0;
    if (size >= 8) {
        // Copied because the input need not be aligned for a 64-bit read. These bytes also stay
        // part of the text.
        std::memcpy(&fileSize, data, 8);
        fileSize %= 1u << 20;
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto range = ParseContentRange(text)) {
        if (range->first > range->last) __builtin_trap();
        // The last position is inclusive: with a complete length of 10 it can be at most 9.
        if (range->completeLength && range->last >= *range->completeLength) __builtin_trap();
    }
    RangeResolution resolved = ResolveRange(text, fileSize);
    if (resolved.kind == RangeResolution::Kind::Partial &&
        (resolved.first > resolved.last || resolved.last >= fileSize)) {
        __builtin_trap();
    }

    webdetail::ResponseHead head;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // The newline is passed along with its line. For "a\nb" the calls get "a\n" and then "b",
        // where substr cuts the count at the end of the text.
        head.AddLine(text.substr(start, end - start + 1));
        start = end + 1;
    }
    (void)head.ContentLength();

    // Only the parsed fields must survive the round trip; the serialized text may differ from the
    // input.
    if (auto meta = webdetail::PartMeta::Parse(text)) {
        auto again = webdetail::PartMeta::Parse(meta->Serialize());
        if (!again || again->size != meta->size || again->validator != meta->validator) __builtin_trap();
    }
    return 0;
}
