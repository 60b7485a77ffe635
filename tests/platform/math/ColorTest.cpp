/*
 * Pins down colour behaviour with hand-computed values: hex and named text parsing, upper-case hex
 * output, conversion between float channels and 0-255 bytes, arithmetic, blending and HSV. Parsed
 * colours are compared as Color32, so float noise smaller than half a byte step does not matter.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/math/Color.h"

namespace tessary {
namespace {

TEST(MathColor, ParsesHtmlColourText) {
    struct Case {
        const char* text;
        Color32 expected;
    };
    // Accepted hex lengths are 3, 4, 6 and 8 digits. In the short forms a digit is doubled, so
    // #F00A gives ff, 00, 00, aa, and a missing alpha becomes 255. Names match in either case.
    const Case cases[] = {
        {"#FF0000", {255, 0, 0, 255}},
        {"#00ff7f", {0, 255, 127, 255}},
        {"#12345678", {0x12, 0x34, 0x56, 0x78}},
        {"#abc", {0xaa, 0xbb, 0xcc, 255}},
        {"#F00A", {255, 0, 0, 0xaa}},
        {"red", {255, 0, 0, 255}},
        {"Yellow", {255, 255, 0, 255}},
        {"grey", {128, 128, 128, 255}},
        {"darkblue", {0, 0, 160, 255}},
        {"orange", {255, 165, 0, 255}},
    };
    for (const Case& c : cases) {
        Color color;
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, color)) << c.text;
        EXPECT_EQ(Color32(color), c.expected) << c.text;
    }
}

TEST(MathColor, RejectsMalformedColourText) {
    // The hex entries have 0, 2, 5, 7 or 9 digits, a non-hex digit, an inner space or no leading
    // '#'. A trailing space is not trimmed away.
    const char* bad[] = {"",        "#",      "#12",     "#12345", "#1234567", "#123456789",
                         "#GG0000", "FF0000", "#FF 000", "redd",   "#ff0000 "};
    for (const char* text : bad) {
        // An unusual starting colour makes a partial write before the failure visible.
        Color color(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, color)) << '"' << text << '"';
        EXPECT_TRUE(color.Equals(Color(0.1f, 0.2f, 0.3f, 0.4f))) << "untouched on failure";
    }
}

TEST(MathColor, HtmlStringsAreUpperCaseHex) {
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(1, 0.5f, 0)), "FF8000");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(0, 0, 1, 0.2f)), "0000FF33");
    // 0.0039 * 255 is about 0.99, so it rounds up to 01 where truncation would give 00.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(2, -1, 0.0039f)), "FF0001");  // clamped, rounded
    Color parsed;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString(
        "#" + ColorUtility::ToHtmlStringRGBA(Color32(18, 52, 86, 120)), parsed));
    EXPECT_EQ(Color32(parsed), Color32(18, 52, 86, 120));
}

TEST(MathColor, Color32Conversions) {
    EXPECT_EQ(Color32(Color(1, 0, 0.5f, 1)), Color32(255, 0, 128, 255));  // 127.5 rounds to even 128
    const Color c = Color32(51, 102, 255, 0);
    EXPECT_TRUE(c == Color(0.2f, 0.4f, 1.0f, 0.0f));
    // Byte blending truncates: 255 * 0.5 = 127.5 becomes 127, while the float conversion above
    // gives 128 for the same value.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(127, 50, 5, 127));
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 3.0f),
              Color32(255, 100, 10, 255));
}

TEST(MathColor, ArithmeticLerpAndConstants) {
    // Sums are not clamped, so two opaque colours add up to alpha 2.
    EXPECT_TRUE((Color::red() + Color::blue()).Equals(Color(1, 0, 1, 2)));
    EXPECT_TRUE((Color::white() * 0.5f).Equals(Color(0.5f, 0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE((Color(1, 0.5f, 0.2f, 1) * Color(0.5f, 0.5f, 0.5f, 0)).Equals(Color(0.5f, 0.25f, 0.1f, 0)));
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 0.25f) == Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 4.0f).Equals(Color::white()));
    EXPECT_TRUE(
        Color::LerpUnclamped(Color::clear(), Color(0.5f, 0, 0, 0.5f), 2.0f).Equals(Color(1, 0, 0, 1)));
    EXPECT_TRUE(Color::clear().Equals(Color(0, 0, 0, 0)));
    EXPECT_TRUE(Color::gray().Equals(Color(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_FLOAT_EQ(Color(1, 1, 1).a, 1.0f);
    EXPECT_FLOAT_EQ(Color(0.2f, 0.4f, 0.6f).grayscale(), 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f);
    Color c;
    c[3] = 0.5f;
    EXPECT_EQ(c.a, 0.5f);
    EXPECT_THROW(c[4], std::out_of_range);
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToString(), "RGBA(1.000, 0.500, 0.000, 1.000)");
}

TEST(MathColor, HsvRoundTrip) {
    const Color colours[] = {
        {1, 0, 0}, {0.2f, 0.7f, 0.3f}, {0.1f, 0.1f, 0.9f}, {0.5f, 0.5f, 0.5f}, {1, 1, 0}};
    for (const Color& c : colours) {
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        EXPECT_GE(h, 0.0f);
        // Hue is a fraction of a turn in [0, 1), so red must come out as 0 and not 1.
        EXPECT_LT(h, 1.0f);
        EXPECT_TRUE(Color::HSVToRGB(h, s, v) == c) << c.ToString();
    }
    float h, s, v;
    // Cyan sits at 180 of 360 degrees, hence hue 0.5.
    Color::RGBToHSV(Color(0, 1, 1), h, s, v);
    EXPECT_FLOAT_EQ(h, 0.5f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

}  // namespace
}  // namespace tessary
