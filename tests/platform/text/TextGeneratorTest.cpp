#include <gtest/gtest.h>

#include "TextGeneratorTestSupport.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

using TextGeneratorTest = TextGeneratorFixture;

struct CountCase {
    const char* text;
    int characters;
    int vertices;
};

TEST_F(TextGeneratorTest, FourVerticesPerVisibleGlyphOnly) {
    const CountCase cases[] = {
        {"abc", 3, 12},
        {"a b", 3, 8},
        {"a\nb", 3, 8},
        {"a\r\nb", 4, 8},
        {"a\tb\xC2\xA0"
         "c\xE3\x80\x80"
         "d",
         7, 16},  // tab, no-break space, ideographic space
        {"a\xE2\x80\x8B"
         "b",
         3, 8},  // zero-width space
        {"<b>ab</b>", 9, 8},
        {"<color=red>a</color> <size=20>b</size>", 38, 8},
        {"<b>ab", 5, 20},  // unclosed: literal
        {"\xE4\xB8\xAD\xE6\x96\x87", 2, 8},
        {"x<quad name=a/>y", 16, 12},
        {"\xEE\x80\x80", 1, 4},  // missing from the font: replacement glyph
        {"_", 1, 4},
        {"   ", 3, 0},
        {"", 0, 0},
    };
    for (const CountCase& c : cases) {
        Generate(c.text);
        EXPECT_EQ(generator.characterCount(), c.characters) << c.text;
        EXPECT_EQ(generator.vertexCount(), c.vertices) << c.text;
        EXPECT_EQ(generator.verts().size(), static_cast<std::size_t>(c.vertices));
    }
}

TEST_F(TextGeneratorTest, RichTextOffDrawsTagsAsText) {
    settings.richText = false;
    Generate("<b>a</b>");
    EXPECT_EQ(generator.vertexCount(), 32);
    EXPECT_EQ(generator.characters()[3].charWidth, 5.0f);  // not bold
}

TEST_F(TextGeneratorTest, LinkVertexRangesFollowTextOrder) {
    // Glyphs x, b, y, d: the link glyphs b and d start at vertices 4 and 12.
    const std::string text = "x <color=#0000FF>b</color> y <color=#0000FF>d</color>";
    Generate(text);
    ASSERT_EQ(generator.vertexCount(), 16);
    const auto& chars = generator.characters();
    EXPECT_EQ(GlyphTopLeft(1).x, chars[17].cursorPos.x);  // 'b'
    EXPECT_EQ(GlyphTopLeft(3).x, chars[44].cursorPos.x);  // 'd'
    EXPECT_EQ(generator.verts()[4].color, Color::blue());
    EXPECT_EQ(generator.verts()[8].color, Color::white());
}

TEST_F(TextGeneratorTest, CharacterRecordsAndGlyphBoxes) {
    Generate("ab c<b>d</b>e");
    const auto& chars = generator.characters();
    const float xs[] = {0, 5, 10, 12.5f, 17.5f, 17.5f, 17.5f, 17.5f, 23.5f, 23.5f, 23.5f, 23.5f};
    const float widths[] = {5, 5, 2.5f, 5, 0, 0, 0, 6, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(chars[i].cursorPos.x, xs[i]) << i;
        EXPECT_EQ(chars[i].cursorPos.y, 0.0f) << i;
        EXPECT_EQ(chars[i].charWidth, widths[i]) << i;
    }
    EXPECT_EQ(chars[12].cursorPos.x, 23.5f);
    // 'a': top-left, top-right, bottom-right, bottom-left around the baseline at y = -10.
    const auto& v = generator.verts();
    EXPECT_TRUE(Vector3(0, -2, 0).Equals(v[0].position));
    EXPECT_TRUE(Vector3(5, -2, 0).Equals(v[1].position));
    EXPECT_TRUE(Vector3(5, -11, 0).Equals(v[2].position));
    EXPECT_TRUE(Vector3(0, -11, 0).Equals(v[3].position));
    EXPECT_TRUE(v[0].uv0.Equals(Vector2(1.0f / 16, 7.0f / 16)));  // 'a' = 0x61: cell (1, 6)
    EXPECT_TRUE(v[2].uv0.Equals(Vector2(2.0f / 16, 6.0f / 16)));
    // bold 'd' is the fourth glyph, 6 wide
    EXPECT_EQ(v[13].position.x - v[12].position.x, 6.0f);
}

struct WrapCase {
    const char* text;
    float width;
    std::vector<int> starts;
    std::vector<float> widths;
};

TEST_F(TextGeneratorTest, WrapPositions) {
    const WrapCase cases[] = {
        {"aaa bbb", 25, {0, 4}, {15, 15}},
        {"aaa bbb", 32.5f, {0}, {32.5f}},  // exactly as wide as the line: fits
        {"aaa bbb", 32, {0, 4}, {15, 15}},
        {"aaaaa", 12, {0, 2, 4}, {10, 10, 5}},  // a word longer than the line breaks by character
        {"ab", 3, {0, 1}, {5, 5}},              // narrower than one glyph: one glyph per line
        {"aaa     b", 15, {0, 8}, {15, 5}},     // trailing blanks hang and do not count
        {"aa bb", 20, {0, 3}, {10, 10}},
        {"aa\xC2\xA0"
         "bb",
         20,
         {0, 4},
         {20, 5}},  // no break at a no-break space
        {"a b c d", 12.5f, {0, 4}, {12.5f, 12.5f}},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\x93", 25, {0, 2}, {20, 20}},  // 中文字体
        {"ab\xE4\xB8\xAD\xE6\x96\x87"
         "cd",
         30,
         {0, 4},
         {30, 10}},  // ab中文cd
        {"\xE4\xB8\xAD"
         "abcd",
         25,
         {0, 1},
         {10, 20}},                                 // 中abcd
        {"abc\xE4\xB8\xAD", 22, {0, 3}, {15, 10}},  // abc中
        {"aaa <b>bbb</b>", 25, {0, 4}, {15, 18}},   // the tag moves with its word
        {"a\xE2\x80\x8B"
         "bbbb",
         20,
         {0, 2},
         {5, 20}},  // zero-width space
        {"ab\ncd\n", 1000, {0, 3, 6}, {10, 10, 0}},
        {"\n\n", 1000, {0, 1, 2}, {0, 0, 0}},
        {"aaa bbb\nccc ddd", 25, {0, 4, 8, 12}, {15, 15, 15, 15}},
    };
    for (const WrapCase& c : cases) {
        settings.generationExtents.x = c.width;
        settings.textAnchor = TextAnchor::UpperLeft;
        Generate(c.text);
        EXPECT_EQ(LineStarts(), c.starts) << c.text << " in " << c.width;
        // Right alignment shows each line's width (without trailing blanks): it starts at W - width.
        settings.textAnchor = TextAnchor::UpperRight;
        Generate(c.text);
        ASSERT_EQ(generator.lines().size(), c.widths.size()) << c.text;
        for (std::size_t k = 0; k < c.widths.size(); ++k) {
            const int start = generator.lines()[k].startCharIdx;
            if (start == generator.characterCount()) continue;  // the empty last line
            EXPECT_EQ(generator.characters()[start].cursorPos.x, c.width - c.widths[k])
                << c.text << " line " << k;
        }
    }
}

TEST_F(TextGeneratorTest, WrappedGlyphRunsStepDownAndLeft) {
    // Link boxes detect a wrap where the previous vertex lies right of and above the next one.
    settings.generationExtents.x = 25;
    Generate("aaa bbb");
    const auto& v = generator.verts();
    ASSERT_EQ(v.size(), 24u);
    const Vector3 lastOfFirstLine = v[11].position;  // bottom-left of the third 'a'
    const Vector3 firstOfSecondLine = v[12].position;
    EXPECT_GT(lastOfFirstLine.x, firstOfSecondLine.x);
    EXPECT_GT(lastOfFirstLine.y, firstOfSecondLine.y);
    for (std::size_t i = 1; i < 12; ++i) {
        const bool rightAndAbove =
            v[i - 1].position.x > v[i].position.x && v[i - 1].position.y > v[i].position.y;
        EXPECT_FALSE(rightAndAbove) << i;
    }
}

TEST_F(TextGeneratorTest, OverflowNeverWraps) {
    settings.generationExtents.x = 10;
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    Generate("aaa bbb ccc");
    EXPECT_EQ(generator.lineCount(), 1);
    Generate("aaa\\nbbb\\nccc");
    EXPECT_EQ(generator.lineCount(), 1);  // a backslash and n are two characters, not a break
}

}  // namespace
}  // namespace tessary
