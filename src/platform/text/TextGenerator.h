#pragma once
// The text generator: lays a UTF-8 text out in a rectangle and produces the glyph quads,
// one record per character and one per line.
//
// Units. Everything is generated in pixels: the generation extents, the font size, size
// tags and quad sizes are multiplied by scaleFactor, and every output (positions, widths,
// heights, rectExtents, preferred sizes) is in pixels. A component divides by its pixels
// per unit. The rectangle R is W = extents.x * scaleFactor wide and H = extents.y *
// scaleFactor high (negative extents count as 0) and has the pivot at the origin:
// R = (-pivot.x * W, -pivot.y * H, W, H). y grows upwards.
//
// Characters. The text is decoded as UTF-8 (an invalid byte is one U+FFFD); character i is
// the i-th code point, and characters() has exactly one entry per code point, rich-text tag
// characters included (characterCount). Classes:
//   tag      a character of a valid tag (rich text on): width 0, no vertices. A quad tag is
//            one inline-image slot on its '<' (width and 4 vertices); its other characters
//            are tag characters.
//   "\n"     ends its line (it belongs to the line it ends): width 0, no vertices.
//   blank    space, tab, no-break space, ideographic space: width = advance, no vertices.
//   control  other C0/C1 controls, zero-width and format characters (U+200B-U+200F,
//            U+2060-U+2064, U+FEFF): width 0, no vertices.
//   glyph    everything else: width = advance, 4 vertices. A character the font lacks
//            uses the font's replacement glyph (still 4 vertices).
// Each glyph's size is the innermost size tag (else the font size) times scaleFactor; its
// style is the settings' style plus bold/italic from enclosing tags; its vertex colour is
// the innermost colour tag (which replaces, not multiplies, settings.color).
//
// Line breaking. "\n" always breaks. In Wrap mode a glyph whose advance would take the
// pen past W (+0.001) breaks the line at the last break opportunity on it - after a blank
// (not the no-break space) or a zero-width space, before or after a CJK character - and the
// characters after that opportunity move to the next line; without an opportunity the line
// breaks right before the glyph (a word longer than the line breaks by character), except
// that a line always takes at least one glyph. Blanks never cause a break: trailing blanks
// stay on their line and do not count in its width. Quads break like ordinary glyphs.
// A line's width is the pen advance up to the end of its last non-blank character. A text
// ending in "\n" has an empty last line; the empty text has no line.
//
// Vertical metrics. A line's size is the largest size among its blanks, glyphs, quads and
// "\n" (for a line of tags only, the size at its first character; for an empty last line,
// the font size). Its height and ascent are the font's line height and ascent at that size;
// its baseline lies ascent below its top. leading = (lineSpacing - 1) x height for every
// line but the last, which has 0 (a negative lineSpacing counts as 0); line k+1's top is
// line k's top minus height minus leading. The block height of a set of lines is the
// lowest line bottom below the first line's top (with lineSpacing >= 1, the sum of heights
// and leadings). In Truncate mode only the lines from the top whose bottom lies within H
// (+0.001) are kept: lines(), lineCount and the vertices cover kept lines only (possibly
// none), and characterCountVisible counts the non-tag characters of the kept lines (blanks
// and "\n" included; a quad counts once).
//
// Alignment. The block top is R.yMax (Upper), R.yMax - (H - block height) / 2 (Middle) or
// R.yMin + block height (Lower), with the block height of the kept lines. Each line starts
// at R.xMin (Left), R.xMin + (W - width) / 2 (Center) or R.xMax - width (Right). Lines that
// were truncated away are still placed (below the block) for their characters' records.
// No rounding to pixels is done.
//
// Records. characters()[i].cursorPos = (line start x + pen advance before i, line top y);
// charWidth = the width above. Vertices are emitted in text order, four per glyph or quad of
// a kept line: top-left, top-right, bottom-right, bottom-left of the glyph box placed at the
// pen on the baseline (x from pen + minX to pen + maxX, y from baseline + minY to baseline +
// maxY), with the glyph's uv corners; z is 0. A quad's box is its width (quad size x width /
// height, the quad size being its size attribute x scaleFactor or else the glyph size in
// effect) by its size, its bottom at the baseline minus the font's descent at the quad size;
// its uv is the rectangle (x, y, width, height) of its attributes; quads() describes it.
//
// Sizes. rectExtents (only when updateBounds) is the union of the kept lines' boxes: from
// the leftmost line start to the rightmost line end, block height high, top at the block
// top; an empty Rect when no line is kept. GetPreferredWidth populates with both overflows
// set to Overflow and returns rectExtents.width (the widest line of the unwrapped text);
// GetPreferredHeight populates with vertical Overflow and returns rectExtents.height (the
// block height of the text wrapped at the settings' width).
//
// Best fit (resizeTextForBestFit): the largest integer size s in [min, max] of
// resizeTextMinSize and resizeTextMaxSize (each clamped to 1..kMaxFontSize) at which the
// whole text, laid out in the settings' horizontal mode, has block height <= H and widest
// line <= W (both +0.001), found by binary search between the bounds; the minimum when no
// size fits. Best fit does not shrink size tags. fontSizeUsedForBestFit is that size (else
// fontSize).
//
// Populate with the same text, settings and font texture version as the previous call
// returns at once; after changing a font in another way, call Invalidate. The generator is
// for one thread (the main thread).
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/text/RichTextParser.h"
#include "platform/text/TextGenerationSettings.h"
#include "platform/text/TextLayout.h"
#include "platform/text/UIVertex.h"

namespace tessary {

// An inline image on a kept line.
struct UIQuadInfo {
    int charIndex = 0;    // the quad tag's '<'
    int vertexIndex = 0;  // its first vertex in verts()
    RichTextQuad quad;    // the tag's attributes
};

class TextGenerator {
public:
    static constexpr int kMaxFontSize = 10000;

    TextGenerator() = default;
    // Reserves room for about characters characters.
    explicit TextGenerator(int characters);

    // Lays text out; false, with an error logged and empty output, when the settings have
    // no font or an invalid number: a scale factor that is not finite and positive, extents
    // or a line spacing that are not finite, a font size outside 0..kMaxFontSize.
    bool Populate(std::string_view text, const TextGenerationSettings& settings);
    float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);
    // Forgets the previous call, so the next Populate lays out again.
    void Invalidate();

    const std::vector<UIVertex>& verts() const { return verts_; }
    const std::vector<UICharInfo>& characters() const { return characters_; }
    const std::vector<UILineInfo>& lines() const { return lines_; }
    const std::vector<UIQuadInfo>& quads() const { return quads_; }
    int vertexCount() const { return static_cast<int>(verts_.size()); }
    int characterCount() const { return static_cast<int>(characters_.size()); }
    int characterCountVisible() const { return characterCountVisible_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    int fontSizeUsedForBestFit() const { return fontSizeUsedForBestFit_; }
    Rect rectExtents() const { return rectExtents_; }

private:
    bool Generate(const TextGenerationSettings& settings);
    int BestFitSize(const TextGenerationSettings& settings, float width, float height);
    void Emit(const TextGenerationSettings& settings, float width, float height);
    void Clear();

    TextLayout layout_;
    std::u32string decoded_;
    std::vector<UIVertex> verts_;
    std::vector<UICharInfo> characters_;
    std::vector<UILineInfo> lines_;
    std::vector<UIQuadInfo> quads_;
    int characterCountVisible_ = 0;
    int fontSizeUsedForBestFit_ = 0;
    Rect rectExtents_;

    bool cached_ = false;
    bool cachedResult_ = false;
    std::string cachedText_;
    TextGenerationSettings cachedSettings_;
    unsigned cachedTextureVersion_ = 0;
};

}  // namespace tessary
