/*
 * Runs the rich text parser on short inputs and compares the tags it returns, written out as text
 * so that a whole result fits in one table cell. Input goes from UTF-8 to code points, then
 * through the parser, then to the description. Tags that are malformed or lack a partner are
 * missing from the result, which is how they stay literal text. Quad attributes and very large
 * inputs are checked on the tags directly or by their number.
 */
#include <gtest/gtest.h>

#include "platform/text/RichTextParser.h"
#include "platform/text/Utf8.h"

namespace tessary {
namespace {

// One line per tag: "b[0,3)", "/b[4,8)", "color=FF0000FF[0,15)", "size=20[..]", "quad[..]".
std::string Describe(const std::vector<RichTextTag>& tags) {
    std::string out;
    for (const RichTextTag& t : tags) {
        // A space separates the tags, so a result without tags is the empty string that the tables
        // of rejected input expect.
        if (!out.empty()) out += ' ';
        if (t.closing) out += '/';
        switch (t.type) {
            case RichTextTagType::Bold:
                out += "b";
                break;
            case RichTextTagType::Italic:
                out += "i";
                break;
            case RichTextTagType::Color:
                out += "color";
                // Values are written for opening tags only, as a closing tag has none of its own.
                if (!t.closing) out += "=" + ColorUtility::ToHtmlStringRGBA(t.color);
                break;
            case RichTextTagType::Size:
                out += "size";
                // std::to_string writes six decimals, and the cut keeps one: for "12.500000" the
                // point is at index 2, so four characters remain, "12.5".
                if (!t.closing)
                    out += "=" + std::to_string(t.size).substr(0, std::to_string(t.size).find('.') + 2);
                break;
            case RichTextTagType::Material:
                out += "material";
                if (!t.closing) out += "=" + std::to_string(t.material);
                break;
            case RichTextTagType::Quad:
                out += "quad";
                break;
        }
        // Ranges are half-open and cover the tag's own characters, not the text it encloses.
        out += "[" + std::to_string(t.start) + "," + std::to_string(t.end()) + ")";
    }
    return out;
}

std::string ParseToText(const std::string& utf8) {
    // Decoding first is what makes the positions count code points, not bytes: the three-byte
    // character in the table moves the tag after it by one.
    return Describe(RichTextParser::Parse(Utf8::Decode(utf8)));
}

struct TagCase {
    const char* input;
    const char* expected;
};

TEST(RichTextParserTest, ValidAndNestedTags) {
    // In the first colour row the opening tag is 15 characters long, x is number 15 and the
    // closing tag covers 16 to 23, hence [16,24). Six hex digits get alpha FF, eight carry their
    // own.
    const TagCase cases[] = {
        {"<b>x</b>", "b[0,3) /b[4,8)"},
        {"<i>x</i>", "i[0,3) /i[4,8)"},
        {"<color=#FF0000>x</color>", "color=FF0000FF[0,15) /color[16,24)"},
        {"<color=#00ff0080>x</color>", "color=00FF0080[0,17) /color[18,26)"},
        {"<color=orange>x</color>", "color=FFA500FF[0,14) /color[15,23)"},
        {"<color=\"blue\">x</color>", "color=0000FFFF[0,14) /color[15,23)"},
        {"<size=20>x</size>", "size=20.0[0,9) /size[10,17)"},
        {"<size=12.5>x</size>", "size=12.5[0,11) /size[12,19)"},
        {"<material=2>x</material>", "material=2[0,12) /material[13,24)"},
        {"<b><color=red>x</color></b>", "b[0,3) color=FF0000FF[3,14) /color[15,23) /b[23,27)"},
        // Each kind pairs on its own: crossing tags are both valid.
        {"<b><i>x</b></i>", "b[0,3) i[3,6) /b[7,11) /i[11,15)"},
        {"<b><b>x</b></b>", "b[0,3) b[3,6) /b[7,11) /b[11,15)"},
        // Indices count code points.
        {"\xE4\xB8\xAD<b>x</b>", "b[1,4) /b[5,9)"},
        // Characters around a tag never join it.
        {"<<b>>x</b>", "b[1,4) /b[6,10)"},
        {"a<b>b</b>c<b>d</b>", "b[1,4) /b[5,9) b[10,13) /b[14,18)"},
    };
    for (const TagCase& c : cases) EXPECT_EQ(ParseToText(c.input), c.expected) << c.input;
}

TEST(RichTextParserTest, UnmatchedAndMalformedTagsAreLiteral) {
    // An empty expectation means that no tag was recognised. Names are case-sensitive and take no
    // blank before the bracket, sizes must be plain positive decimals within a limit, and a '<'
    // inside an unfinished tag starts a new attempt.
    const TagCase cases[] = {
        {"<b>x", ""},
        {"x</b>", ""},
        {"<b><b>x</b>", "b[3,6) /b[7,11)"},  // the outer one has no closing tag left
        {"<b>x</i>", ""},
        {"<B>x</B>", ""},
        {"<b >x</b >", ""},
        {"<bold>x</bold>", ""},
        {"<color=#FF00>x</color>", ""},
        {"<color=#FF0000F>x</color>", ""},
        {"<color=nocolor>x</color>", ""},
        {"<color=>x</color>", ""},
        {"<color=\xE7\xBA\xA2>x</color>", ""},
        {"<size=0>x</size>", ""},
        {"<size=-3>x</size>", ""},
        {"<size=1e3>x</size>", ""},
        {"<size=20000>x</size>", ""},
        {"<size=1.2.3>x</size>", ""},
        {"<material=x>y</material>", ""},
        {"<>", ""},
        {"<b", ""},
        {"<b<i>x</i>", "i[2,5) /i[6,10)"},
        {"</>", ""},
    };
    for (const TagCase& c : cases) EXPECT_EQ(ParseToText(c.input), c.expected) << c.input;
}

TEST(RichTextParserTest, QuadAttributes) {
    auto tags =
        RichTextParser::Parse(Utf8::Decode("a<quad name=smile size=20 width=2 x=0.5 y=0.25 height=0.5/>b"));
    ASSERT_EQ(tags.size(), 1u);
    const RichTextTag& q = tags[0];
    EXPECT_EQ(q.type, RichTextTagType::Quad);
    EXPECT_EQ(q.start, 1u);
    // The length covers the brackets, the attributes and the slash; the tag starts at 1 because of
    // the 'a' before it.
    EXPECT_EQ(q.length, 58u);
    EXPECT_EQ(q.quad.name, "smile");
    EXPECT_EQ(q.quad.size, 20.0f);
    EXPECT_EQ(q.quad.width, 2.0f);
    EXPECT_EQ(q.quad.height, 0.5f);
    EXPECT_EQ(q.quad.x, 0.5f);
    EXPECT_EQ(q.quad.y, 0.25f);
    EXPECT_EQ(q.quad.material, 0);

    // Quotes let a name contain a blank, an unknown attribute is ignored, and the slash before the
    // bracket is optional.
    tags = RichTextParser::Parse(Utf8::Decode("<quad material=3 name='a b' emoji=1 x=-0.5>"));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].quad.name, "a b");
    EXPECT_EQ(tags[0].quad.material, 3);
    EXPECT_EQ(tags[0].quad.x, -0.5f);
    EXPECT_EQ(tags[0].quad.size, 0.0f);  // the font size in effect
    EXPECT_EQ(tags[0].quad.width, 1.0f);

    tags = RichTextParser::Parse(Utf8::Decode("<quad name=\xE7\xAC\x91/><quad/><quad>"));
    // A quad stands alone, so three in a row need no closing tags. The name comes back as UTF-8.
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].quad.name, "\xE7\xAC\x91");

    // One bad attribute rejects the whole quad, and a closing quad tag does not exist.
    for (const char* bad : {"<quadx/>", "<quad name/>", "<quad size=abc/>", "<quad width=-1/>",
                            "<quad size=-2/>", "<quad name='open/>", "<quad  =a/>", "</quad>"}) {
        EXPECT_EQ(ParseToText(bad), "") << bad;
    }
}

// No time is measured: work that grew with the square of the input would show as a run that hardly
// ends.
TEST(RichTextParserTest, HugeAdversarialInputsStayLinear) {
    // Deep nesting, a long run of '<', and a quad with thousands of attributes.
    std::u32string deep;
    for (int k = 0; k < 50000; ++k) deep += U"<b>";
    deep += U"x";
    for (int k = 0; k < 50000; ++k) deep += U"</b>";
    // Both halves of each of the 50000 pairs are kept, which makes 100000 tags.
    EXPECT_EQ(RichTextParser::Parse(deep).size(), 100000u);

    std::u32string opens(200000, U'<');
    opens += U"b>x</b>";
    // The last of the 200000 brackets, at index 199999, opens the tag; those before it stay text.
    EXPECT_EQ(Describe(RichTextParser::Parse(opens)), "b[199999,200002) /b[200003,200007)");

    std::u32string attributes = U"<quad";
    for (int k = 0; k < 20000; ++k) attributes += U" k=v";
    attributes += U"/>";
    EXPECT_EQ(RichTextParser::Parse(attributes).size(), 1u);

    std::u32string unclosed;
    // No opening tag here ever finds a partner, so the result is empty however many are waiting.
    for (int k = 0; k < 100000; ++k) unclosed += U"<color=red>";
    EXPECT_TRUE(RichTextParser::Parse(unclosed).empty());
}

}  // namespace
}  // namespace tessary
