#include <gtest/gtest.h>

#include "TextGeneratorTestSupport.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

using TextGeneratorLayoutTest = TextGeneratorFixture;

struct AnchorCase {
    TextAnchor anchor;
    float lineX;  // x of the line start
    float topY;   // top of the line
};

TEST_F(TextGeneratorLayoutTest, AlignmentInACentredRectangle) {
    // R = (-50, -25, 100, 50); "ab" is 10 wide and one 12-high line.
    settings.pivot = Vector2(0.5f, 0.5f);
    // The rectangle's top is at 25. Middle leaves (50 - 12) / 2 = 19 above the line, so its top is
    // at 6; lower puts it at -25 + 12 = -13. Horizontally, centre starts at -50 + (100 - 10) / 2 =
    // -5 and right at 50 - 10 = 40.
    settings.generationExtents = Vector2(100, 50);
    const AnchorCase cases[] = {
        {TextAnchor::UpperLeft, -50, 25},  {TextAnchor::UpperCenter, -5, 25},
        {TextAnchor::UpperRight, 40, 25},  {TextAnchor::MiddleLeft, -50, 6},
        {TextAnchor::MiddleCenter, -5, 6}, {TextAnchor::MiddleRight, 40, 6},
        {TextAnchor::LowerLeft, -50, -13}, {TextAnchor::LowerCenter, -5, -13},
        {TextAnchor::LowerRight, 40, -13},
    };
    for (const AnchorCase& c : cases) {
        settings.textAnchor = c.anchor;
        Generate("ab");
        EXPECT_EQ(generator.lines()[0].topY, c.topY) << static_cast<int>(c.anchor);
        EXPECT_EQ(generator.characters()[0].cursorPos.x, c.lineX);
        EXPECT_EQ(GlyphTopLeft(0).x, c.lineX);
        EXPECT_EQ(GlyphTopLeft(0).y, c.topY - 2.0f);  // baseline 10 below the top, glyph top 8 above it
    }
}

TEST_F(TextGeneratorLayoutTest, EachLineIsAlignedOnItsOwn) {
    // With the fixture's pivot the rectangle hangs down from y = 0: the block starts at -(100 -
    // 24) / 2 = -38. The lines start at (100 - 20) / 2 = 40 and (100 - 5) / 2 = 47.5.
    settings.generationExtents = Vector2(100, 100);
    settings.textAnchor = TextAnchor::MiddleCenter;
    Generate("aaaa\nb ");
    // Lines 20 and 5 wide (the trailing blank does not count); block 24 high in 100.
    EXPECT_EQ(generator.characters()[0].cursorPos.x, 40.0f);
    EXPECT_EQ(generator.characters()[5].cursorPos.x, 47.5f);
    EXPECT_EQ(generator.lines()[0].topY, -38.0f);
    EXPECT_EQ(generator.lines()[1].topY, -50.0f);
}

TEST_F(TextGeneratorLayoutTest, LineInfoWithSpacingAndSizes) {
    // Leading is the extra part of the spacing, height * 0.5 here: 12 + 6 puts the second line at
    // -18, and 24 + 12 more puts the third at -54. The last line has no leading, so the total is
    // 54 + 12 = 66.
    settings.lineSpacing = 1.5f;
    Generate("a\n<size=20>b</size>\nc");
    ASSERT_EQ(generator.lineCount(), 3);
    const auto& lines = generator.lines();
    EXPECT_EQ(lines[0].startCharIdx, 0);
    EXPECT_EQ(lines[0].height, 12.0f);
    EXPECT_EQ(lines[0].topY, 0.0f);
    EXPECT_EQ(lines[0].leading, 6.0f);
    EXPECT_EQ(lines[1].startCharIdx, 2);
    EXPECT_EQ(lines[1].height, 24.0f);
    EXPECT_EQ(lines[1].topY, -18.0f);
    EXPECT_EQ(lines[1].leading, 12.0f);
    // The tags count as characters: 2 for "a" and its break, 9 for the opening tag, 1 for b, 7 for
    // the closing tag and 1 for the break make 20.
    EXPECT_EQ(lines[2].startCharIdx, 20);
    EXPECT_EQ(lines[2].topY, -54.0f);
    EXPECT_EQ(lines[2].leading, 0.0f);
    EXPECT_EQ(generator.GetPreferredHeight("a\n<size=20>b</size>\nc", settings), 66.0f);
    // The big 'b' sits on a baseline 20 below its line top; its box is 2 below to 16 above.
    EXPECT_EQ(GlyphTopLeft(1).y, -18.0f - 20.0f + 16.0f);
    // Vertices run clockwise from the top left, four per glyph, so number 6 is the bottom right of
    // the second glyph.
    EXPECT_EQ(generator.verts()[6].position.y, -18.0f - 20.0f - 2.0f);
}

TEST_F(TextGeneratorLayoutTest, MixedSizesShareTheLargestBaseline) {
    Generate("a<size=20>b</size>");
    EXPECT_EQ(generator.lines()[0].height, 24.0f);
    EXPECT_EQ(generator.verts()[3].position.y, -21.0f);  // 'a' bottom: baseline -20, minus 1
    EXPECT_EQ(generator.characters()[1].cursorPos.x, 5.0f);
    // Character 10 is the b: the tag before it takes 1 to 9, and the cursor stays at 5 there
    // because tags have no width.
    EXPECT_EQ(generator.characters()[10].charWidth, 10.0f);
}

struct TruncateCase {
    // Besides the lines, a row gives the visible characters with their line breaks counted, and
    // the vertices, which breaks do not have.
    float height;
    int lines;
    int visible;
    int vertices;
};

// Lines are dropped whole, with a small tolerance for rounding: 35.9995 still holds three lines of
// 12, while 35.99 holds two. The total character count stays 5 even when no line fits.
TEST_F(TextGeneratorLayoutTest, VerticalTruncationKeepsWholeLines) {
    const TruncateCase cases[] = {
        {36, 3, 5, 12}, {35.9995f, 3, 5, 12}, {35.99f, 2, 4, 8}, {24, 2, 4, 8}, {12, 1, 2, 4}, {11, 0, 0, 0},
    };
    for (const TruncateCase& c : cases) {
        settings.generationExtents.y = c.height;
        Generate("a\nb\nc");
        EXPECT_EQ(generator.lineCount(), c.lines) << c.height;
        EXPECT_EQ(generator.characterCountVisible(), c.visible) << c.height;
        EXPECT_EQ(generator.vertexCount(), c.vertices) << c.height;
        EXPECT_EQ(generator.characterCount(), 5);
    }
    settings.generationExtents.y = 11;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    Generate("a\nb\nc");
    EXPECT_EQ(generator.lineCount(), 3);
    EXPECT_EQ(generator.characterCountVisible(), 5);
}

TEST_F(TextGeneratorLayoutTest, VisibleCountExcludesTagsAndIncludesBlanks) {
    Generate("<b>a b</b>\n");
    EXPECT_EQ(generator.characterCount(), 11);
    // Visible are a, the space, b and the line break; the seven tag characters are not. Below, a
    // whole quad tag counts as one.
    EXPECT_EQ(generator.characterCountVisible(), 4);
    Generate("x<quad/>");
    EXPECT_EQ(generator.characterCountVisible(), 2);
}

TEST_F(TextGeneratorLayoutTest, TruncatedBlockIsAlignedByItsKeptLines) {
    settings.generationExtents = Vector2(100, 30);
    settings.textAnchor = TextAnchor::LowerLeft;
    Generate("a\nb\nc");
    ASSERT_EQ(generator.lineCount(), 2);
    EXPECT_EQ(generator.lines()[0].topY, -6.0f);               // block of 24 resting on y = -30
    // A dropped character still gets a cursor position, at the top of where its line would have
    // been: right under the kept block.
    EXPECT_EQ(generator.characters()[4].cursorPos.y, -30.0f);  // the dropped line sits below
}

struct BestFitCase {
    HorizontalWrapMode mode;
    float width;
    float height;
    const char* text;
    int expected;
};

TEST_F(TextGeneratorLayoutTest, BestFitPicksTheLargestSizeThatFits) {
    // Ten glyphs: 5s wide unwrapped; wrapped at 100 they take floor(200 / s) per line.
    const BestFitCase cases[] = {
        {HorizontalWrapMode::Overflow, 100, 60, "aaaaaaaaaa", 20},
        {HorizontalWrapMode::Wrap, 100, 60, "aaaaaaaaaa", 25},
        {HorizontalWrapMode::Wrap, 100, 30, "aaaaaaaaaa", 20},
        {HorizontalWrapMode::Wrap, 100, 5, "aaaaaaaaaa", 10},  // nothing fits: the minimum
        {HorizontalWrapMode::Wrap, 1000, 1000, "a", 40},       // everything fits: the maximum
        {HorizontalWrapMode::Wrap, 1000, 1000, "", 40},
        {HorizontalWrapMode::Wrap, 100, 60, "a\nb\nc\nd\ne", 10},  // 5 lines: 60 / 6 = 10
        {HorizontalWrapMode::Wrap, 100, 66, "a\nb\nc\nd\ne", 11},
    };
    // At 25 wrapped in 100 by 60, eight glyphs fit a line, so two lines of 30 fill the height
    // exactly; at 26 two lines need 62.4. In a height of 30, size 20 still takes one line of 24,
    // but 21 breaks into two of 25.2.
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    for (const BestFitCase& c : cases) {
        settings.horizontalOverflow = c.mode;
        settings.generationExtents = Vector2(c.width, c.height);
        Generate(c.text);
        EXPECT_EQ(generator.fontSizeUsedForBestFit(), c.expected)
            << c.text << " " << c.width << "x" << c.height;
        if (generator.vertexCount() > 0 && c.expected != 10) {
            // A glyph box is half the size wide, which shows that the vertices were made at the
            // chosen size and not merely that the size was reported.
            EXPECT_EQ(generator.verts()[1].position.x - generator.verts()[0].position.x, 0.5f * c.expected);
        }
    }
}

TEST_F(TextGeneratorLayoutTest, BestFitBoundsAndOff) {
    settings.generationExtents = Vector2(100, 60);
    settings.resizeTextForBestFit = true;
    // Swapped bounds are put in order, so the search runs from 12 to 30 and finds the same 25 as
    // in the table above.
    settings.resizeTextMinSize = 30;  // given the wrong way round
    settings.resizeTextMaxSize = 12;
    Generate("aaaaaaaaaa");
    EXPECT_EQ(generator.fontSizeUsedForBestFit(), 25);
    // Bounds of zero are raised to 1, the smallest size used.
    settings.resizeTextMinSize = 0;
    settings.resizeTextMaxSize = 0;
    Generate("a");
    EXPECT_EQ(generator.fontSizeUsedForBestFit(), 1);
    settings.resizeTextForBestFit = false;
    settings.fontSize = 17;
    Generate("aaaaaaaaaa");
    // With best fit off, the size from the settings is reported, even though the text would not
    // fit on one line.
    EXPECT_EQ(generator.fontSizeUsedForBestFit(), 17);
}

struct PreferredCase {
    const char* text;
    float wrapWidth;
    float width;
    float height;
};

TEST_F(TextGeneratorLayoutTest, PreferredSizes) {
    // Width is that of the widest line without its trailing blanks: "ab cd" is 4 * 5 + 2.5 = 22.5,
    // and bold "ab" 2 * 6 = 12. At zero width each of the six letters takes a line, 6 * 12 = 72,
    // and the blank adds none. A lone line break makes two lines.
    const PreferredCase cases[] = {
        {"ab cd", 1000, 22.5f, 12}, {"ab ", 1000, 10, 12},
        {"aaaa\nb", 1000, 20, 24},  {"<b>ab</b>", 1000, 12, 12},
        {"aaa bbb", 25, 32.5f, 24},  // the width ignores wrapping, the height wraps at the width
        {"aaa bbb", 0, 32.5f, 72},   // zero width: one glyph per line
        {"", 1000, 0, 0},           {"\n", 1000, 0, 24},
    };
    for (const PreferredCase& c : cases) {
        settings.generationExtents = Vector2(c.wrapWidth, 0);
        EXPECT_EQ(generator.GetPreferredWidth(c.text, settings), c.width) << c.text;
        EXPECT_EQ(generator.GetPreferredHeight(c.text, settings), c.height) << c.text;
    }
    settings.lineSpacing = 2;
    settings.generationExtents = Vector2(1000, 0);
    // Two lines at double spacing and a last one without leading: 24 + 24 + 12 = 60.
    EXPECT_EQ(generator.GetPreferredHeight("a\nb\nc", settings), 60.0f);
    settings.scaleFactor = 2;
    EXPECT_EQ(generator.GetPreferredWidth("ab cd", settings), 45.0f);
}

TEST_F(TextGeneratorLayoutTest, RectExtentsOnlyWhenAsked) {
    settings.generationExtents = Vector2(100, 100);
    settings.textAnchor = TextAnchor::UpperCenter;
    Generate("aaaa\nbb");
    EXPECT_EQ(generator.rectExtents(), Rect());
    // The text is unchanged, but a changed setting is enough for the layout to run again. The
    // rectangle is given by its lower left corner, so y is -24 and the height 24.
    settings.updateBounds = true;
    Generate("aaaa\nbb");
    EXPECT_EQ(generator.rectExtents(), Rect(40, -24, 20, 24));
}

TEST_F(TextGeneratorLayoutTest, ColourTagsColourTheirGlyphs) {
    settings.color = Color(0.5f, 0.5f, 0.5f, 0.5f);
    // A tag's colour replaces the text colour, alpha included, and is not multiplied with it. When
    // the inner tag closes, d returns to the enclosing red, not to the grey.
    Generate("a<color=#FF0000>b<color=#00FF0080>c</color>d</color>e<color=#FF00>f</color>");
    const Color grey(0.5f, 0.5f, 0.5f, 0.5f);
    const Color expected[] = {grey, Color::red(), Color(0, 1, 0, 128.0f / 255.0f), Color::red(), grey};
    for (int g = 0; g < 5; ++g) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(generator.verts()[4 * g + k].color, expected[g]) << g;
    }
    // The malformed colour tag is drawn as text, in the text colour.
    EXPECT_EQ(generator.vertexCount(), 4 * (5 + 13 + 1 + 8));
    EXPECT_EQ(generator.verts().back().color, grey);
}

TEST_F(TextGeneratorLayoutTest, QuadsOccupyOneSlot) {
    Generate("a<quad name=face size=20 width=2 height=1 x=0.5 y=0.25/>b");
    ASSERT_EQ(generator.vertexCount(), 12);
    ASSERT_EQ(generator.quads().size(), 1u);
    const UIQuadInfo& q = generator.quads()[0];
    EXPECT_EQ(q.charIndex, 1);
    EXPECT_EQ(q.vertexIndex, 4);
    EXPECT_EQ(q.quad.name, "face");
    const auto& chars = generator.characters();
    // The quad's width, 20 * 2 = 40, belongs to the first character of its tag; the others have
    // none, so the tag moves the cursor once.
    EXPECT_EQ(chars[1].charWidth, 40.0f);
    EXPECT_EQ(chars[2].charWidth, 0.0f);
    EXPECT_EQ(chars[55].cursorPos.x, 45.0f);  // 'b'
    // The quad makes the line 24 high (baseline 20 down); its box is 40 x 20, bottom 4 below.
    EXPECT_EQ(generator.lines()[0].height, 24.0f);
    const auto& v = generator.verts();
    EXPECT_TRUE(Vector3(5, -4, 0).Equals(v[4].position));
    EXPECT_TRUE(Vector3(45, -24, 0).Equals(v[6].position));
    // The uv rectangle comes from the attributes: x to x + width across and y to y + height
    // upwards, so the top left is (0.5, 0.25 + 1).
    EXPECT_TRUE(v[4].uv0.Equals(Vector2(0.5f, 1.25f)));
    EXPECT_TRUE(v[6].uv0.Equals(Vector2(2.5f, 0.25f)));
    // Without a size the quad takes the font size in effect, square.
    Generate("<size=30><quad/></size>");
    EXPECT_EQ(generator.characters()[9].charWidth, 30.0f);
}

TEST_F(TextGeneratorLayoutTest, ScaleFactorWorksInPixels) {
    // The font size becomes 20 pixels and the extents 100 by 40. Three glyphs of 10 end at the
    // right edge, x = 50, so the first starts at 20.
    settings.scaleFactor = 2;
    settings.generationExtents = Vector2(50, 20);  // 100 x 40 pixels
    settings.pivot = Vector2(0.5f, 0.5f);
    settings.textAnchor = TextAnchor::UpperRight;
    Generate("ab<size=10>c</size>");
    EXPECT_EQ(generator.characters()[0].charWidth, 10.0f);
    EXPECT_EQ(generator.characters()[11].charWidth, 10.0f);  // size tags scale too
    EXPECT_EQ(GlyphTopLeft(0).x, 50.0f - 30.0f);
    EXPECT_EQ(generator.lines()[0].topY, 20.0f);
    EXPECT_EQ(generator.lines()[0].height, 24.0f);
}

TEST_F(TextGeneratorLayoutTest, InvalidSettingsFailWithAnError) {
    ScopedLogCapture log;
    // Leaves a valid result behind, so the zero counts after the first failure show that failing
    // clears it.
    Generate("ab");
    TextGenerationSettings bad = settings;
    bad.font = nullptr;
    EXPECT_FALSE(generator.Populate("ab", bad));
    EXPECT_EQ(generator.vertexCount(), 0);
    EXPECT_EQ(generator.characterCount(), 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "TextGenerator.Populate: the settings have no font"));
    // Each case starts again from good settings, so that a single fault causes each of the four
    // errors.
    bad = settings;
    bad.scaleFactor = 0;
    EXPECT_FALSE(generator.Populate("ab", bad));
    bad = settings;
    bad.generationExtents.x = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(generator.Populate("ab", bad));
    bad = settings;
    bad.fontSize = -1;
    EXPECT_FALSE(generator.Populate("ab", bad));
    EXPECT_EQ(log->Count(LogLevel::Error), 4u);
    // The text and settings of the first call have to work again: a failure must not leave its
    // empty result behind as the cached one.
    EXPECT_TRUE(generator.Populate("ab", settings));
    EXPECT_EQ(generator.vertexCount(), 8);
}

TEST_F(TextGeneratorLayoutTest, RepeatedPopulateIsCachedUntilInvalidated) {
    Generate("ab");
    // A change inside the font alters neither the text nor the settings, so the generator does not
    // notice it. Whoever changes glyphs has to call Invalidate before the new advance of 1.0 * 10
    // shows.
    font->SetAdvance(U'a', 1.0f);
    Generate("ab");
    EXPECT_EQ(generator.characters()[0].charWidth, 5.0f);  // same text and settings: kept
    generator.Invalidate();
    Generate("ab");
    EXPECT_EQ(generator.characters()[0].charWidth, 10.0f);
}

}  // namespace
}  // namespace tessary
