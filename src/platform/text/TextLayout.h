#pragma once
// The size-dependent half of text generation, shared by the final layout and the best-fit
// probes: measures every character at one font size and breaks the text into lines.
// TextGenerator is its only user; the rules it implements are documented there.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/text/Font.h"
#include "platform/text/RichTextParser.h"

namespace tessary {

// Widths and heights within this distance of a limit still fit (float noise of sums).
constexpr float kTextFitTolerance = 0.001f;

enum class CharKind : std::uint8_t { Tag, LineFeed, Control, Space, Glyph, Quad };

struct LayoutChar {
    // Styling (independent of the size).
    char32_t c = 0;
    CharKind kind = CharKind::Glyph;
    bool breakAfter = false;  // a line may start right after this character
    bool cjk = false;         // a line may start right before and after this character
    FontStyle style = FontStyle::Normal;
    float tagSize = 0.0f;  // size from a size tag, 0 for the base size
    Color color;
    int quad = -1;  // index into TextLayout::quads()
    // Measurement (at the size of the last Measure).
    float width = 0.0f;
    float size = 0.0f;  // size that counts for its line's height; 0 for tags and controls
    CharacterInfo glyph;
};

struct LayoutLine {
    std::size_t start = 0;  // [start, end) character indices
    std::size_t end = 0;
    float width = 0.0f;  // pen advance without trailing whitespace
    float size = 0.0f;   // largest size on the line, 0 when nothing on it has one
    float height = 0.0f;
    float ascent = 0.0f;
    float leading = 0.0f;
    float offsetTop = 0.0f;  // distance from the top of the block to the top of the line
};

class TextLayout {
public:
    // Decodes the styles of text: tags (when richText) become Tag characters, each quad tag
    // puts its slot on its '<'.
    void Style(std::u32string_view text, bool richText, FontStyle baseStyle, const Color& baseColor);
    // Measures at baseSize x scale pixels and breaks lines (wrap at width when wrap).
    void Layout(Font& font, float baseSize, float scale, bool wrap, float width, float lineSpacing);

    const std::vector<LayoutChar>& chars() const { return chars_; }
    const std::vector<LayoutLine>& lines() const { return lines_; }
    const std::vector<RichTextQuad>& quads() const { return quads_; }
    // Height of the block made of the first count lines (the lowest line bottom).
    float BlockHeight(std::size_t count) const;
    float MaxWidth(std::size_t count) const;

private:
    void Measure(Font& font, float baseSize, float scale);
    void BreakLines(bool wrap, float width);
    void PlaceLines(Font& font, float baseSize, float scale, float lineSpacing);

    std::vector<LayoutChar> chars_;
    std::vector<LayoutLine> lines_;
    std::vector<RichTextQuad> quads_;
    std::vector<RichTextTag> tags_;
    std::vector<Color> colorStack_;
    std::vector<float> sizeStack_;
};

}  // namespace tessary
