// The small parsers of platform/web: byte ranges, response header lines and the part record.
#include <gtest/gtest.h>

#include "platform/web/HttpRange.h"
#include "platform/web/detail/PartMeta.h"
#include "platform/web/detail/ResponseHead.h"

namespace tessary {
namespace {

using webdetail::PartMeta;
using webdetail::ResponseHead;

// Rejected rows hold zeros only as fillers, because the loop leaves them once the verdict is
// checked. The accepted rows show that the unit is matched in any case and that outer spaces are
// dropped.
TEST(HttpRange, ContentRangeOfA206Answer) {
    struct Case {
        const char* text;
        bool valid;
        uint64_t first, last;
        std::optional<uint64_t> complete;
    };
    const Case cases[] = {
        {"bytes 100-999/1000", true, 100, 999, 1000},
        {"BYTES 0-0/1", true, 0, 0, 1},
        {"  bytes 5-9/*  ", true, 5, 9, std::nullopt},
        {"bytes 10-5/100", false, 0, 0, {}},     // first after last
        {"bytes 0-1000/1000", false, 0, 0, {}},  // last beyond the length
        {"bytes */1000", false, 0, 0, {}},       // the unsatisfied form is no range
        {"bytes -5/100", false, 0, 0, {}},
        {"bytes 1-2", false, 0, 0, {}},
        {"items 1-2/3", false, 0, 0, {}},
        {"bytes 1-2/x", false, 0, 0, {}},
        {"bytes 99999999999999999999-1/2", false, 0, 0, {}},  // overflow
        {"", false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto range = ParseContentRange(c.text);
        // The assertion ends the test on a wrong verdict, so the lines below never dereference an
        // empty optional.
        ASSERT_EQ(range.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(range->first, c.first);
        EXPECT_EQ(range->last, c.last);
        EXPECT_EQ(range->completeLength, c.complete);
    }
}

// Three outcomes are told apart: a usable range is Partial, a well-formed one that selects no byte
// is Unsatisfiable, and text that cannot be used as a single byte range falls back to Whole.
TEST(HttpRange, RangeFieldResolvedAgainstTheFileSize) {
    using Kind = RangeResolution::Kind;
    struct Case {
        const char* text;
        uint64_t size;
        Kind kind;
        uint64_t first, last;
    };
    // Positions are inclusive, so a file of 1000 bytes ends at 999. "-10" counts from the end,
    // 1000 - 10 = 990, giving 990 to 999. "-5000" asks for more than there is and starts at 0.
    // "1000-" begins just past the last byte and is Unsatisfiable, as is any start in a file of
    // size 0.
    const Case cases[] = {
        {"bytes=100-", 1000, Kind::Partial, 100, 999},
        {"bytes=0-0", 1000, Kind::Partial, 0, 0},
        {"bytes=10-20", 1000, Kind::Partial, 10, 20},
        {"bytes=990-5000", 1000, Kind::Partial, 990, 999},  // last clamped to the file
        {"bytes=-10", 1000, Kind::Partial, 990, 999},
        {"bytes=-5000", 1000, Kind::Partial, 0, 999},
        {"bytes=1000-", 1000, Kind::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
        {"bytes=-0", 1000, Kind::Unsatisfiable, 0, 0},
        {"bytes=20-10", 1000, Kind::Whole, 0, 0},  // malformed: ignored
        {"bytes=1-2,5-6", 1000, Kind::Whole, 0, 0},
        {"bytes=x-", 1000, Kind::Whole, 0, 0},
        {"items=1-2", 1000, Kind::Whole, 0, 0},
        {"bytes=", 1000, Kind::Whole, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RangeResolution r = ResolveRange(c.text, c.size);
        EXPECT_EQ(r.kind, c.kind);
        // The bounds carry a meaning only for Partial; the zeros in the other rows are not
        // compared.
        if (r.kind == Kind::Partial) {
            EXPECT_EQ(r.first, c.first);
            EXPECT_EQ(r.last, c.last);
        }
    }
}

TEST(ResponseHead, KeepsOnlyTheFinalResponseOfARedirect) {
    ResponseHead head;
    for (const char* line :
         {"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "ETag: \"old\"\r\n", "\r\n", "HTTP/2 200\r\n",
          "Content-Length: 12\r\n", "X-Multi: a\r\n", "x-multi:  b \r\n", "no colon line\r\n", "\r\n"}) {
        head.AddLine(line);
    }
    EXPECT_EQ(head.status, 200);
    // The ETag came with the 302 answer. The next status line must discard it, or a validator of
    // the redirect would be taken for one of the final file.
    EXPECT_EQ(head.Find("etag"), nullptr);
    EXPECT_EQ(head.ContentLength(), 12u);
    ASSERT_NE(head.Find("x-multi"), nullptr);
    // Names that differ only in case are one header. Its values are trimmed and joined in order of
    // arrival, so "a" and " b " become "a, b". The line without a colon is skipped.
    EXPECT_EQ(*head.Find("x-multi"), "a, b");
    // A status line with an unreadable code resets the status to 0 instead of leaving the earlier
    // 200 standing.
    head.AddLine("HTTP/1.1 abc\r\n");
    EXPECT_EQ(head.status, 0);
}

TEST(PartMeta, RoundTripAndRejects) {
    // The checksum has its top bit set, so it comes back intact only if it is handled as unsigned.
    // The quotes are part of the validator and must survive too.
    PartMeta meta{1048576, 0xdeadbeef, "ab12", "\"5e1f-17a2b\""};
    auto parsed = PartMeta::Parse(meta.Serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->size, meta.size);
    EXPECT_EQ(parsed->crc32, meta.crc32);
    EXPECT_EQ(parsed->sha256, meta.sha256);
    EXPECT_EQ(parsed->validator, meta.validator);

    // This validator contains spaces, a comma and colons, so its value has to run to the end of
    // the line and not stop at the next space.
    PartMeta noSha{5, 1, "", "Wed, 21 Oct 2015 07:28:00 GMT"};
    auto parsedNoSha = PartMeta::Parse(noSha.Serialize());
    ASSERT_TRUE(parsedNoSha);
    EXPECT_EQ(parsedNoSha->sha256, "");
    EXPECT_EQ(parsedNoSha->validator, noSha.validator);

    // Each non-empty text departs in one place from the same five-line record. The checksum row
    // uses 4294967296, one more than the largest 32-bit value, which must be refused and not
    // wrapped to 0. An unknown extra key is refused as well.
    for (const char* bad : {
             "",
             "tessary-part 2\nsize 1\ncrc32 1\nsha256 -\nvalidator x\n",
             "tessary-part 1\nsize 1\ncrc32 1\nsha256 -\n",                        // no validator
             "tessary-part 1\nsize -1\ncrc32 1\nsha256 -\nvalidator x\n",          // negative size
             "tessary-part 1\nsize 1\ncrc32 4294967296\nsha256 -\nvalidator x\n",  // crc beyond 32 bits
             "tessary-part 1\nsize 1\nsize 2\ncrc32 1\nsha256 -\nvalidator x\n",   // repeated key
             "tessary-part 1\nsize 1\ncrc32 1\nsha256 -\nvalidator x\x01y\n",      // control character
             "tessary-part 1\nsize 1\ncrc32 1\nsha256 -\nvalidator x\nextra 1\n",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PartMeta::Parse(bad));
    }
}

}  // namespace
}  // namespace tessary
