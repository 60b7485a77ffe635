/*
 * Checks two fonts through the same glyph queries: a synthetic one whose advances, boxes and uvs
 * follow from plain arithmetic, so exact numbers can be demanded, and a TrueType face found on the
 * machine, for which mostly ratios and inequalities are tested. The TrueType tests share a fixture
 * that finds and loads the font before each test body. A glyph query fills a CharacterInfo, and
 * its uv box then leads to the glyph's pixels. Rebuilding the atlas voids such boxes, so several
 * tests depend on the order in which glyphs are requested.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/log/LogSinks.h"
#include "platform/text/TestFont.h"
#include "platform/text/TextGenerator.h"
#include "platform/text/TrueTypeFont.h"

namespace tessary {
namespace {

// One row of the table below. The advance is in the units of the size, so 5.0 at size 10 is half
// an em.
struct AdvanceCase {
    char32_t c;
    FontStyle style;
    float advance;  // at size 10
};

// An advance is the size times a fraction per character, times 1.2 when the style includes bold:
// 'a' gives 10 * 0.5 = 5 and 6 in bold, a space 2.5 and then 3 in BoldAndItalic. Italic alone
// leaves 'a' at 5. The tab and the CJK characters take the full size.
TEST(TestFontTest, AdvanceTable) {
    TestFont font;
    const AdvanceCase cases[] = {
        {U'a', FontStyle::Normal, 5.0f},        {U' ', FontStyle::Normal, 2.5f},
        {U'\t', FontStyle::Normal, 10.0f},      {U'i', FontStyle::Normal, 2.5f},
        {U'l', FontStyle::Normal, 2.5f},        {U'M', FontStyle::Normal, 7.5f},
        {U'W', FontStyle::Normal, 7.5f},        {U'_', FontStyle::Normal, 5.0f},
        {U'\u4E2D', FontStyle::Normal, 10.0f},  {U'\u3042', FontStyle::Normal, 10.0f},
        {U'\u3000', FontStyle::Normal, 10.0f},  {U'a', FontStyle::Bold, 6.0f},
        {U' ', FontStyle::BoldAndItalic, 3.0f}, {U'a', FontStyle::Italic, 5.0f},
        {U'\u4E2D', FontStyle::Bold, 12.0f},
    };
    for (const AdvanceCase& c : cases) {
        // A new info per row keeps one row's values from passing for the next. The ASSERT leaves
        // the test when a character is missing, as the fields would then say nothing.
        CharacterInfo info;
        ASSERT_TRUE(font.GetCharacterInfo(c.c, info, 10.0f, c.style)) << static_cast<int>(c.c);
        EXPECT_EQ(info.advance, c.advance) << static_cast<int>(c.c);
        // The box is as wide as the advance, bold included, and reaches from a tenth of the size
        // below the baseline to eight tenths above it. The blanks in the table have this box too.
        EXPECT_EQ(info.minX, 0.0f);
        EXPECT_EQ(info.maxX, c.advance);
        EXPECT_EQ(info.minY, -1.0f);
        EXPECT_EQ(info.maxY, 8.0f);
    }
}

TEST(TestFontTest, MetricsAndUvGrid) {
    TestFont font;
    // Ascent equals the size, descent is a fifth of it and the line height is their sum: 20 + 4 =
    // 24.
    const FontMetrics m = font.GetMetrics(20.0f);
    EXPECT_EQ(m.ascent, 20.0f);
    EXPECT_EQ(m.descent, 4.0f);
    EXPECT_EQ(m.lineHeight, 24.0f);

    CharacterInfo info;
    ASSERT_TRUE(font.GetCharacterInfo(U'A', info, 10.0f, FontStyle::Normal));  // 0x41: column 1, row 4
    // The uvs divide the texture into 16 by 16 cells, with v growing upwards. The low four bits of
    // 0x41 pick the column and the next four the row, so the cell runs from 1/16 to 2/16 in u and
    // from 4/16 to 5/16 in v.
    EXPECT_TRUE(info.uvBottomLeft.Equals(Vector2(1.0f / 16, 4.0f / 16)));
    EXPECT_TRUE(info.uvTopRight.Equals(Vector2(2.0f / 16, 5.0f / 16)));
    EXPECT_TRUE(info.uvTopLeft.Equals(Vector2(1.0f / 16, 5.0f / 16)));
    EXPECT_TRUE(info.uvBottomRight.Equals(Vector2(2.0f / 16, 4.0f / 16)));
}

TEST(TestFontTest, MissingCharactersUseTheReplacementAdvance) {
    TestFont font;
    CharacterInfo info;
    // 0xE000 is a private use code point, which the font does not define until told to.
    EXPECT_FALSE(font.HasCharacter(0xE000));
    EXPECT_FALSE(font.GetCharacterInfo(0xE000, info, 10.0f, FontStyle::Normal));
    // The replacement is 0.6 of the size wide and bold widens it like a real glyph: 10 * 0.6 = 6,
    // then 6 * 1.2 = 7.2.
    EXPECT_EQ(font.GetCharacterInfoOrReplacement(0xE000, 10.0f, FontStyle::Normal).advance, 6.0f);
    EXPECT_EQ(font.GetCharacterInfoOrReplacement(0xE000, 10.0f, FontStyle::Bold).advance, 7.2f);

    font.RemoveCharacter(U'x');
    EXPECT_FALSE(font.HasCharacter(U'x'));
    // Setting an advance also restores a removed character, and below it adds one that was absent.
    // The value is a fraction of the size, so 2.0 at size 10 becomes 20.
    font.SetAdvance(U'x', 2.0f);
    ASSERT_TRUE(font.GetCharacterInfo(U'x', info, 10.0f, FontStyle::Normal));
    EXPECT_EQ(info.advance, 20.0f);
    font.SetAdvance(0xE001, 1.0f);
    EXPECT_TRUE(font.HasCharacter(0xE001));
}

// A TrueType font installed on the machine, or empty.
std::string FindSystemFont(const char* preferred) {
    const std::filesystem::path dejavu =
        std::filesystem::path("/usr/share/fonts/truetype/dejavu") / preferred;
    if (std::filesystem::exists(dejavu)) return dejavu.string();
    // With the error_code overloads, a missing or unreadable directory ends the walk instead of
    // throwing, and the result is empty. Directory order is unspecified, so without the preferred
    // file the font picked can differ between machines.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The comparison is case-sensitive and exact: collections ending in .ttc and names ending
        // in .TTF are passed over.
        if (it->path().extension() == ".ttf") return it->path().string();
    }
    return {};
}

class TrueTypeFontTest : public ::testing::Test {
protected:
    // A skip or a fatal failure in here keeps the test body from running, so the bodies use font_
    // without a null check. A machine with no font reports these tests as skipped, not failed.
    void SetUp() override {
        path_ = FindSystemFont("DejaVuSans.ttf");
        if (path_.empty()) GTEST_SKIP() << "no .ttf font installed";
        font_ = TrueTypeFont::LoadFromFile(path_, 14);
        ASSERT_NE(font_, nullptr);
    }
    std::string path_;
    // Shared, because GeneratesText hands the same pointer to its text settings.
    std::shared_ptr<TrueTypeFont> font_;
};

TEST_F(TrueTypeFontTest, MetricsScaleWithTheSize) {
    // Both sizes come from one face, so doubling the size must double the metrics and advances
    // whatever the face's own numbers are.
    const FontMetrics m10 = font_->GetMetrics(10.0f);
    const FontMetrics m20 = font_->GetMetrics(20.0f);
    EXPECT_GT(m10.ascent, 0.0f);
    EXPECT_GT(m10.descent, 0.0f);
    // The line height may exceed ascent plus descent, as a face can ask for a gap between lines.
    EXPECT_GE(m10.lineHeight, m10.ascent + m10.descent);
    EXPECT_FLOAT_EQ(m20.ascent, 2.0f * m10.ascent);
    EXPECT_FLOAT_EQ(m20.lineHeight, 2.0f * m10.lineHeight);

    CharacterInfo a10, a20, w10;
    ASSERT_TRUE(font_->GetCharacterInfo(U'a', a10, 10.0f, FontStyle::Normal));
    ASSERT_TRUE(font_->GetCharacterInfo(U'a', a20, 20.0f, FontStyle::Normal));
    ASSERT_TRUE(font_->GetCharacterInfo(U'W', w10, 10.0f, FontStyle::Normal));
    EXPECT_GT(a10.advance, 0.0f);
    EXPECT_FLOAT_EQ(a20.advance, 2.0f * a10.advance);
    EXPECT_GT(w10.advance, a10.advance);
    EXPECT_GT(a10.glyphHeight(), 0.0f);
    EXPECT_LE(a10.maxY, m10.ascent);
    EXPECT_EQ(font_->name(), "DejaVuSans");
    // The size given at load is separate from the sizes in queries: after glyphs at 10 and 20 it
    // still reads 14.
    EXPECT_EQ(font_->fontSize(), 14);
}

TEST_F(TrueTypeFontTest, GlyphsGetDistinctAtlasBoxes) {
    CharacterInfo a, b;
    // The order of these two requests matters: 'a' has to be packed first for 'b' to land on its
    // right.
    ASSERT_TRUE(font_->GetCharacterInfo(U'a', a, 16.0f, FontStyle::Normal));
    ASSERT_TRUE(font_->GetCharacterInfo(U'b', b, 16.0f, FontStyle::Normal));
    EXPECT_GT(a.uvTopRight.x, a.uvBottomLeft.x);
    EXPECT_GT(a.uvTopRight.y, a.uvBottomLeft.y);
    EXPECT_LE(a.uvTopRight.x, b.uvBottomLeft.x);  // b is packed to the right of a on the same shelf
    // The uvs are fractions of the atlas, so their difference times kAtlasSize gives back the box
    // width in pixels.
    EXPECT_FLOAT_EQ((a.uvTopRight.x - a.uvBottomLeft.x) * TrueTypeFont::kAtlasSize, a.glyphWidth());
    CharacterInfo again;
    // A repeated request has to find the box already packed instead of placing a second copy.
    ASSERT_TRUE(font_->GetCharacterInfo(U'a', again, 16.0f, FontStyle::Normal));
    EXPECT_TRUE(again.uvBottomLeft.Equals(a.uvBottomLeft));
}

TEST_F(TrueTypeFontTest, FullAtlasIsRebuiltWithANewVersion) {
    const unsigned before = font_->textureVersion();
    CharacterInfo info;
    // Twenty-six capitals at size 800 are there to overflow the atlas. The results are ignored;
    // what counts is that the version moves, by whatever amount, so that holders of older uvs can
    // notice.
    for (char32_t c = U'A'; c <= U'Z'; ++c) font_->GetCharacterInfo(c, info, 800.0f, FontStyle::Normal);
    EXPECT_NE(font_->textureVersion(), before);
}

// The coverage of H at a point of its glyph box given in fractions of the box.
float CoverageIn(const GlyphCoverage& coverage, const CharacterInfo& info, float fx, float fy) {
    // Interpolates between the box corners, with (0, 0) at the bottom left and (1, 1) at the top
    // right. Fractions outside 0 to 1 are not clamped, which lets a caller probe beyond the box.
    const Vector2 uv(info.uvBottomLeft.x + fx * (info.uvTopRight.x - info.uvBottomLeft.x),
                     info.uvBottomLeft.y + fy * (info.uvTopRight.y - info.uvBottomLeft.y));
    return coverage.Sample(uv);
}

TEST_F(TrueTypeFontTest, GlyphCoverageIsRasterisedOnceAndFoundFromItsAtlasBox) {
    CharacterInfo h, o;
    ASSERT_TRUE(font_->GetCharacterInfo(U'H', h, 40.0f, FontStyle::Normal));
    ASSERT_TRUE(font_->GetCharacterInfo(U'o', o, 40.0f, FontStyle::Normal));
    const GlyphCoverage* coverage = font_->GetGlyphCoverage(h);
    ASSERT_NE(coverage, nullptr);
    // The pixels span the glyph box rounded outwards.
    EXPECT_GE(coverage->width, static_cast<int>(h.glyphWidth()));
    // Rounding outwards can add up to two pixels: a box from 0.8 to 24.2 is 23.4 wide but touches
    // pixels 0 to 24, which makes 25 = 23 + 2.
    EXPECT_LE(coverage->width, static_cast<int>(h.glyphWidth()) + 2);
    EXPECT_GE(coverage->height, static_cast<int>(h.glyphHeight()));
    EXPECT_LE(coverage->height, static_cast<int>(h.glyphHeight()) + 2);
    // H's shape: inside its stems and crossbar, empty above and below the crossbar between the stems,
    // and nothing outside the box.
    EXPECT_GT(CoverageIn(*coverage, h, 0.05f, 0.8f), 0.9f);
    // The three filled points are the left stem high up, the right stem low down and the middle of
    // the crossbar. Taking the stems at different heights would also expose a partly drawn glyph.
    EXPECT_GT(CoverageIn(*coverage, h, 0.95f, 0.2f), 0.9f);
    EXPECT_GT(CoverageIn(*coverage, h, 0.5f, 0.5f), 0.9f);
    EXPECT_LT(CoverageIn(*coverage, h, 0.5f, 0.85f), 0.05f);
    EXPECT_LT(CoverageIn(*coverage, h, 0.5f, 0.15f), 0.05f);
    // Outside the box the result is exactly zero, so these two compare for equality, while the
    // empty points inside only have to stay under 0.05.
    EXPECT_EQ(CoverageIn(*coverage, h, 0.5f, 1.2f), 0.0f);
    EXPECT_EQ(CoverageIn(*coverage, h, -0.2f, 0.5f), 0.0f);

    // Kept: the same pixels on the next request, and from any uv inside the glyph's atlas box.
    EXPECT_EQ(font_->GetGlyphCoverage(h), coverage);
    EXPECT_EQ(
        font_->GetGlyphCoverageAt(Vector2((h.uvBottomLeft.x + h.uvTopRight.x) / 2,
                                          h.uvBottomLeft.y + 0.95f * (h.uvTopRight.y - h.uvBottomLeft.y))),
        coverage);
    // A corner of the box already counts as inside it.
    const GlyphCoverage* oCoverage = font_->GetGlyphCoverageAt(o.uvBottomLeft);
    ASSERT_NE(oCoverage, nullptr);
    EXPECT_NE(oCoverage, coverage);
    EXPECT_LT(CoverageIn(*oCoverage, o, 0.5f, 0.5f), 0.05f);  // o's hole
    // No box there, only padding there (uv 0: the replacement glyph's), or not a glyph of this atlas.
    EXPECT_EQ(font_->GetGlyphCoverageAt(Vector2(0.0f, 0.0f)), nullptr);
    EXPECT_EQ(font_->GetGlyphCoverageAt(Vector2(0.9f, 0.9f)), nullptr);
    EXPECT_EQ(font_->GetGlyphCoverageAt(Vector2(-1.0f, 2.0f)), nullptr);
    // Same character and same atlas box, but a size that was never requested: the box alone is not
    // enough for this lookup to succeed.
    CharacterInfo unknown = h;
    unknown.size = 41.0f;
    EXPECT_EQ(font_->GetGlyphCoverage(unknown), nullptr);
    // The replacement glyph and a space have no atlas box.
    EXPECT_EQ(font_->GetGlyphCoverage(font_->GetReplacementInfo(0x10FFFD, 40.0f, FontStyle::Normal)),
              nullptr);
    CharacterInfo space;
    ASSERT_TRUE(font_->GetCharacterInfo(U' ', space, 40.0f, FontStyle::Normal));
    EXPECT_EQ(font_->GetGlyphCoverage(space), nullptr);

    // A rebuilt atlas moves every glyph: infos handed out before find no pixels.
    for (char32_t c = U'A'; c <= U'Z'; ++c) font_->GetCharacterInfo(c, space, 800.0f, FontStyle::Normal);
    EXPECT_EQ(font_->GetGlyphCoverage(h), nullptr);
    // After a rebuild the glyph has to be requested again; the new info leads to pixels of the
    // same shape.
    CharacterInfo fresh;
    ASSERT_TRUE(font_->GetCharacterInfo(U'H', fresh, 40.0f, FontStyle::Normal));
    ASSERT_NE(font_->GetGlyphCoverage(fresh), nullptr);
    EXPECT_GT(CoverageIn(*font_->GetGlyphCoverage(fresh), fresh, 0.5f, 0.5f), 0.9f);
}

TEST_F(TrueTypeFontTest, FallbackFaceDrawsTheCharactersTheFontLacks) {
    const std::string cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    ASSERT_TRUE(std::filesystem::exists(cjk)) << cjk << " is missing (./run setup installs it)";
    // The Latin glyph and the metrics are taken before the fallback is added, to compare with the
    // values afterwards.
    CharacterInfo latinBefore, han;
    ASSERT_TRUE(font_->GetCharacterInfo(U'a', latinBefore, 20.0f, FontStyle::Normal));
    EXPECT_FALSE(font_->HasCharacter(U'\u4E2D'));
    EXPECT_FALSE(font_->GetCharacterInfo(U'\u4E2D', han, 20.0f, FontStyle::Normal));
    const FontMetrics metrics = font_->GetMetrics(20.0f);

    ScopedLogCapture log;
    EXPECT_FALSE(font_->AddFallbackFromFile("/nonexistent/cjk.ttc"));
    // Read after the failed load, so the change checked below can come only from the load that
    // succeeds.
    const unsigned version = font_->textureVersion();
    ASSERT_TRUE(font_->AddFallbackFromFile(cjk));
    EXPECT_NE(font_->textureVersion(), version);  // boxes handed out before are void
    EXPECT_TRUE(font_->HasCharacter(U'\u4E2D'));
    ASSERT_TRUE(font_->GetCharacterInfo(U'\u4E2D', han, 20.0f, FontStyle::Normal));
    EXPECT_NEAR(han.advance, 20.0f, 1.0f);  // a full-width character
    CharacterInfo latin;
    ASSERT_TRUE(font_->GetCharacterInfo(U'a', latin, 20.0f, FontStyle::Normal));
    EXPECT_EQ(latin.advance, latinBefore.advance);  // the font's own glyphs stay its own
    EXPECT_EQ(font_->GetMetrics(20.0f).lineHeight, metrics.lineHeight);
    // The fallback's pixels: the centre of 中 is its vertical stroke.
    const GlyphCoverage* coverage = font_->GetGlyphCoverage(han);
    ASSERT_NE(coverage, nullptr);
    // The bar is 0.5, not the 0.9 used for H, since a thin stroke at size 20 may cover its pixels
    // only partly.
    EXPECT_GT(CoverageIn(*coverage, han, 0.5f, 0.5f), 0.5f);
}

TEST(TestFontTest, KeepsNoGlyphPixels) {
    TestFont font;
    const CharacterInfo info = font.GetCharacterInfoOrReplacement(U'H', 10.0f, FontStyle::Normal);
    // Code that draws from glyph pixels has to accept null, even for an info that the font itself
    // returned.
    EXPECT_EQ(font.GetGlyphCoverage(info), nullptr);
    EXPECT_EQ(font.GetGlyphCoverageAt(info.uvBottomLeft), nullptr);
}

TEST_F(TrueTypeFontTest, MissingGlyphFallsBackToTheReplacement) {
    CharacterInfo info;
    EXPECT_FALSE(font_->HasCharacter(0x10FFFD));
    EXPECT_FALSE(font_->GetCharacterInfo(0x10FFFD, info, 10.0f, FontStyle::Normal));
    const CharacterInfo replacement =
        font_->GetCharacterInfoOrReplacement(0x10FFFD, 10.0f, FontStyle::Normal);
    EXPECT_GT(replacement.advance, 0.0f);
    EXPECT_EQ(replacement.index, char32_t{0x10FFFD});
}

TEST_F(TrueTypeFontTest, StyleFacesAndFallback) {
    CharacterInfo normal, boldBefore, boldAfter, boldItalic;
    ASSERT_TRUE(font_->GetCharacterInfo(U'm', normal, 20.0f, FontStyle::Normal));
    // Bold is requested before its face exists, so the checks after the load also show that the
    // earlier result is not served again.
    ASSERT_TRUE(font_->GetCharacterInfo(U'm', boldBefore, 20.0f, FontStyle::Bold));
    EXPECT_EQ(boldBefore.advance, normal.advance);  // no bold face yet: the normal one
    const std::string boldPath = std::filesystem::path(path_).parent_path() / "DejaVuSans-Bold.ttf";
    // The checks above have already run by this point; the skip drops just the part that needs the
    // second face.
    if (!std::filesystem::exists(boldPath)) GTEST_SKIP() << "no bold face beside " << path_;
    ASSERT_TRUE(font_->LoadStyleFromFile(FontStyle::Bold, boldPath));
    ASSERT_TRUE(font_->GetCharacterInfo(U'm', boldAfter, 20.0f, FontStyle::Bold));
    ASSERT_TRUE(font_->GetCharacterInfo(U'm', boldItalic, 20.0f, FontStyle::BoldAndItalic));
    EXPECT_GT(boldAfter.advance, normal.advance);
    EXPECT_EQ(boldItalic.advance, boldAfter.advance);  // bold-italic falls back to bold
}

TEST_F(TrueTypeFontTest, GeneratesText) {
    TextGenerator generator;
    TextGenerationSettings settings;
    settings.font = font_;
    settings.fontSize = 20;
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    ASSERT_TRUE(generator.Populate("Hi there", settings));
    // Seven visible glyphs with four vertices each make 28: the space produces none.
    EXPECT_EQ(generator.vertexCount(), 28);
    float sum = 0.0f;
    for (char c : std::string("Hi there"))
        sum += font_->GetCharacterInfoOrReplacement(c, 20.0f, FontStyle::Normal).advance;
    // The preferred width is the plain sum of the advances, with no kerning between neighbours,
    // and one line is as high as the font's line height.
    EXPECT_FLOAT_EQ(generator.GetPreferredWidth("Hi there", settings), sum);
    EXPECT_FLOAT_EQ(generator.GetPreferredHeight("Hi there", settings), font_->GetMetrics(20.0f).lineHeight);
}

TEST(TrueTypeFontLoadTest, UnreadableOrInvalidFilesFailWithAnError) {
    ScopedLogCapture log;
    EXPECT_EQ(TrueTypeFont::LoadFromFile("/nonexistent/font.ttf"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "/nonexistent/font.ttf"));

    const auto garbage = std::filesystem::path(TESSARY_BINARY_DIR) / "tessary_text_garbage.ttf";
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before it is loaded.
    std::ofstream(garbage) << "this is not a font at all";
    EXPECT_EQ(TrueTypeFont::LoadFromFile(garbage.string()), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "is not a TrueType or OpenType font"));
    std::filesystem::remove(garbage);

    // Empty data has to be refused as well, without a file being involved.
    EXPECT_EQ(TrueTypeFont::LoadFromMemory({}, "empty"), nullptr);
}

}  // namespace
}  // namespace tessary
