// [ui/text] Link tags become coloured rich text with exact vertex ranges; anything else stays as
// typed, and hostile or oversized input is handled in linear work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "ui/text/HrefConversion.h"

namespace tessary {
namespace {

struct Converted {
    HrefConversion::Outcome outcome;
    std::string output;
    std::vector<HrefInfo> links;
};

Converted ConvertText(std::string_view raw, std::size_t maxLength = HrefConversion::kDefaultMaxLength,
              bool richText = true) {
    Converted c;
    c.outcome = HrefConversion::Convert(raw, Color(0.5f, 0.5f, 0.5f, 1), richText, maxLength, c.output, c.links);
    return c;
}

struct Link {
    std::string id, name, url, hex;
    int start, end;
};

TEST(HrefConversionTest, TagsBecomeColouredLinksWithVertexRanges) {
    struct Case {
        std::string raw;
        std::string output;
        std::vector<Link> links;
    };
    const Case cases[] = {
        {"plain text, no tags", "plain text, no tags", {}},
        {"<href=7#player##Knight/>", "<color=#0000FF>Knight</color>", {{"7", "player", "Knight", "0000FF", 0, 24}}},
        {"<href=S1#item##Sword#color|FF8000/>",
         "<color=#FF8000>[</color><color=#FF8000>Sword</color><color=#FF8000>]</color>",
         {{"S1", "item", "Sword", "FF8000", 4, 24}}},
        {"<href=s2#n##x#color|red/>", "<color=#FF0000>(</color><color=#FF0000>x</color><color=#FF0000>)</color>",
         {{"s2", "n", "x", "FF0000", 4, 8}}},
        // Two visible glyphs: the blank draws nothing.
        {"<href=1#n##a b/>", "<color=#0000FF>a b</color>", {{"1", "n", "a b", "0000FF", 0, 8}}},
        {"x <href=1#a##b/> y <href=2#e##d/>", "x <color=#0000FF>b</color> y <color=#0000FF>d</color>",
         {{"1", "a", "b", "0000FF", 4, 8}, {"2", "e", "d", "0000FF", 12, 16}}},
        // Without a name part the "##" part is the name, a colour part after the id too.
        {"<href=1##a/>", "<color=#0000FF></color>", {{"1", "#a", "", "0000FF", 0, 0}}},
        {"<href=1#color|FF0000/>", "<color=#0000FF></color>", {{"1", "color|FF0000", "", "0000FF", 0, 0}}},
        // The "|digits" fields are accepted and change nothing; a colour that does not parse is the
        // text's colour.
        {"<href=3#n|12|5##t#color|zz/>", "<color=#808080>t</color>", {{"3", "n", "t", "808080", 0, 4}}},
        // Tags whose word is not exactly href stay as typed, and so do unclosed ones.
        {"<icon=1#n##a/> <Href=1#n##a/> <href=1#n##a", "<icon=1#n##a/> <Href=1#n##a/> <href=1#n##a", {}},
        // Markup, line breaks and inline images before a link are counted as the generator draws them.
        {"<b>ab</b>\n<quad size=10/>\t<href=1#n##c/>", "<b>ab</b>\n<quad size=10/>\t<color=#0000FF>c</color>",
         {{"1", "n", "c", "0000FF", 12, 16}}},
        // Code points, not bytes.
        {"你好<href=1#n##勇者/>", "你好<color=#0000FF>勇者</color>", {{"1", "n", "勇者", "0000FF", 8, 16}}},
        // A dot matches line breaks: a link text may hold one.
        {"<href=1#n##a\nb/>", "<color=#0000FF>a\nb</color>", {{"1", "n", "a\nb", "0000FF", 0, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const Converted r = ConvertText(c.raw);
        EXPECT_EQ(r.outcome, HrefConversion::Outcome::Converted);
        EXPECT_EQ(r.output, c.output);
        ASSERT_EQ(r.links.size(), c.links.size());
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_EQ(r.links[i].id, c.links[i].id);
            EXPECT_EQ(r.links[i].name, c.links[i].name);
            EXPECT_EQ(r.links[i].url, c.links[i].url);
            EXPECT_EQ(ColorUtility::ToHtmlStringRGB(r.links[i].color), c.links[i].hex);
            EXPECT_EQ(r.links[i].startIndex, c.links[i].start);
            EXPECT_EQ(r.links[i].endIndex, c.links[i].end);
        }
    }
}

TEST(HrefConversionTest, RangesFollowTheRichTextSetting) {
    // Without rich text the colour tags are drawn as characters.
    const Converted r = ConvertText("<href=1#n##ab/>", HrefConversion::kDefaultMaxLength, false);
    ASSERT_EQ(r.links.size(), 1u);
    EXPECT_EQ(r.links[0].startIndex, 4 * 15);  // "<color=#0000FF>"
    EXPECT_EQ(r.links[0].endIndex, 4 * 17);
}

TEST(HrefConversionTest, TooLongTextIsNotConverted) {
    const std::string raw = "<href=1#n##a/>" + std::string(100, 'x');
    const Converted r = ConvertText(raw, raw.size() - 1);
    EXPECT_EQ(r.outcome, HrefConversion::Outcome::TooLong);
    EXPECT_EQ(r.output, raw);
    EXPECT_TRUE(r.links.empty());
    EXPECT_EQ(ConvertText(raw, raw.size()).outcome, HrefConversion::Outcome::Converted);
}

std::string Repeat(std::string_view part, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += part;
    return s;
}

// 100 KB of nested and unclosed tags: each finishes (the work is linear) and gives the links a
// backtracking search would give.
TEST(HrefConversionTest, HostileInputConvertsInLinearWork) {
    constexpr std::size_t kSize = 100 * 1024;
    struct Case {
        std::string raw;
        std::size_t links;
    };
    const Case cases[] = {
        {Repeat("<href=", kSize), 0},                                   // never closed
        {Repeat("<href=1#", kSize) + "/>", 1},                          // one huge tag
        {Repeat("<href=1#a##b#color|", kSize) + ">", 0},                // every part, no "/>"
        {Repeat("<href=1#a##<href=2#b##", kSize) + "c/>", 1},           // nested openings
        {Repeat("<href=1#a##b/>", kSize), kSize / 14 + 1},              // many small links
        {Repeat("<a=#b##c#color|1|2", kSize) + "/>" + Repeat("|", kSize), 0},
        {Repeat("<href=1#|1|1|1##", kSize) + "/>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.substr(0, 24));
        const Converted r = ConvertText(c.raw, c.raw.size());
        EXPECT_EQ(r.outcome, HrefConversion::Outcome::Converted) << HrefConversion::LastPatternError();
        EXPECT_EQ(r.links.size(), c.links);
    }
    // The one huge tag: its id is the first byte run, its name everything up to the end.
    const Converted huge = ConvertText(Repeat("<href=1#", kSize) + "/>", kSize + 2);
    ASSERT_EQ(huge.links.size(), 1u);
    EXPECT_EQ(huge.links[0].id, "1");
    EXPECT_EQ(huge.links[0].name.size(), kSize - 8);
}

}  // namespace
}  // namespace tessary
