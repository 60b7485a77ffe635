/*
 * Feeds literal byte strings to the UTF-8 decoder and compares the code points that come out. One
 * table drives both Decode and CodePointCount, so the two must agree on broken input as well as on
 * valid text. The encoder is checked by a round trip and by values that have no UTF-8 form.
 */
#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

namespace tessary {
namespace {

struct DecodeCase {
    const char* name;
    std::string utf8;
    std::u32string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure
// instead of the struct's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, DecodesAndCounts) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Utf8::Decode(c.utf8), c.expected);
    EXPECT_EQ(Utf8::CodePointCount(c.utf8), c.expected.size());
}

// Broken input yields one U+FFFD per bad byte: ED A0 80 gives three, while E4 before '(' gives one
// and keeps the '('.
INSTANTIATE_TEST_SUITE_P(
    Text, Utf8DecodeTest,
    ::testing::Values(DecodeCase{"ascii", "ab", U"ab"}, DecodeCase{"two_byte", "\xC3\xA9", U"\u00E9"},
                      DecodeCase{"cjk", "\xE4\xB8\xAD\xE6\x96\x87", U"\u4E2D\u6587"},
                      DecodeCase{"four_byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
                      DecodeCase{"lone_continuation",
                                 "a\x80"
                                 "b",
                                 U"a\uFFFDb"},
                      DecodeCase{"truncated_sequence", "\xE4\xB8", U"\uFFFD\uFFFD"},
                      DecodeCase{"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
                      DecodeCase{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                      DecodeCase{"above_max", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      DecodeCase{"broken_then_valid", "\xE4(", U"\uFFFD("}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Test, EncodeRoundTripsAndReplacesInvalidScalars) {
    const std::u32string text = U"a\u00E9\u4E2D\U0001F600";
    EXPECT_EQ(Utf8::Decode(Utf8::Encode(text)), text);
    EXPECT_EQ(Utf8::Encode(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8::Encode(std::u32string(1, char32_t{0x110000})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tessary
