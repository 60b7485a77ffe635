#pragma once
// Fonts as the text generator sees them: per-size metrics and per-character glyph
// information in four style variants.
//
// Conventions (every font follows them):
// - Sizes are in pixels (an em at size s is s pixels tall); metrics scale linearly with
//   the size, so the largest size on a line has the largest ascent and line height.
// - y grows upwards; a glyph box is relative to the pen position on the baseline
//   (minX is the bearing, maxY the top of the glyph above the baseline).
// - descent is positive: the distance from the baseline down to the bottom of the line.
#include <string>
#include <string_view>

#include "platform/math/Vector2.h"
#include "platform/text/GlyphCoverage.h"

namespace tessary {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// The style that has the bold and italic traits of both arguments.
constexpr FontStyle CombineFontStyles(FontStyle a, FontStyle b) {
    return static_cast<FontStyle>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool IsBold(FontStyle s) { return (static_cast<int>(s) & 1) != 0; }
constexpr bool IsItalic(FontStyle s) { return (static_cast<int>(s) & 2) != 0; }

struct FontMetrics {
    float ascent = 0.0f;      // baseline to the top of the line box
    float descent = 0.0f;     // baseline to the bottom of the glyphs, positive
    float lineHeight = 0.0f;  // baseline-to-baseline distance of single-spaced lines
};

struct CharacterInfo {
    char32_t index = 0;  // the code point
    float size = 0.0f;
    FontStyle style = FontStyle::Normal;
    float advance = 0.0f;  // pen movement after the character
    float minX = 0.0f;     // glyph box relative to the pen on the baseline
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    Vector2 uvBottomLeft;
    Vector2 uvBottomRight;
    Vector2 uvTopRight;
    Vector2 uvTopLeft;

    float glyphWidth() const { return maxX - minX; }
    float glyphHeight() const { return maxY - minY; }
    float bearing() const { return minX; }
};

class Font {
public:
    virtual ~Font() = default;

    virtual const std::string& name() const = 0;
    // The size the font asset was authored for (what a text uses when it names none).
    virtual int fontSize() const = 0;
    virtual FontMetrics GetMetrics(float size) const = 0;
    // True when the font has its own glyph for c (in the normal style).
    virtual bool HasCharacter(char32_t c) const = 0;
    // Fills info for c at size and style; false (info untouched) when the font has no glyph.
    virtual bool GetCharacterInfo(char32_t c, CharacterInfo& info, float size, FontStyle style) = 0;
    // The glyph drawn for a character the font does not have (its index is c).
    virtual CharacterInfo GetReplacementInfo(char32_t c, float size, FontStyle style) = 0;
    // Prepares the glyphs of every character of utf8 (fonts with a glyph atlas pack them).
    virtual void RequestCharactersInTexture(std::string_view utf8, float size, FontStyle style);
    // Changes whenever previously returned texture coordinates became invalid (the atlas was
    // rebuilt); generators compare it to know that their cached output is stale.
    virtual unsigned textureVersion() const { return 0; }

    // Glyph pixels, for drawing text into a picture. Fonts that keep metrics only return null (their
    // glyph quads are drawn solid). A font that rasterises does so on the first request for a
    // (glyph, size, style) and keeps the result until its atlas is rebuilt.
    // The coverage of the glyph of info (as this font handed it out): null when it has no atlas box.
    virtual const GlyphCoverage* GetGlyphCoverage(const CharacterInfo& info);
    // The coverage of the glyph whose current atlas box holds uv: null when no box holds it.
    virtual const GlyphCoverage* GetGlyphCoverageAt(const Vector2& uv);

    // GetCharacterInfo, or the replacement glyph when the font has none; never fails.
    CharacterInfo GetCharacterInfoOrReplacement(char32_t c, float size, FontStyle style);
};

}  // namespace tessary
