/*
 * Turns decoded text into styled characters and those into placed lines. Style reads the tags and
 * gives each character its kind, style, colour and tag size. Layout then measures the characters,
 * cuts them into lines and stacks the lines, each step reading what the one before wrote. It can
 * be repeated with other sizes and widths after a single Style call. Line offsets count downwards
 * from the top of the first line.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>

#include "platform/text/TextChars.h"

namespace tessary {

namespace {

constexpr char32_t kZeroWidthSpace = 0x200B;

// A tag size of 0 means that no size tag encloses the character, since the parser accepts only
// sizes above 0. A tag of 20 over a base of 14 gives 40 at scale 2; without the tag the result is
// 28.
float EffectiveSize(const LayoutChar& ch, float baseSize, float scale) {
    return (ch.tagSize > 0.0f ? ch.tagSize : baseSize) * scale;
}

}  // namespace

void TextLayout::Style(std::u32string_view text, bool richText, FontStyle baseStyle, const Color& baseColor) {
    chars_.assign(text.size(), LayoutChar{});
    quads_.clear();
    colorStack_.clear();
    sizeStack_.clear();
    if (richText) {
        RichTextParser::Parse(text, tags_);
    } else {
        tags_.clear();
    }
    // Bold and italic need only a nesting depth: after two nested bold tags the first closing one
    // leaves depth 1, and the text stays bold. Colours and sizes carry values, so they use stacks
    // whose top is the innermost tag.
    int bold = 0, italic = 0;
    const auto styleAt = [&](LayoutChar& ch) {
        FontStyle style = baseStyle;
        if (bold > 0) style = CombineFontStyles(style, FontStyle::Bold);
        if (italic > 0) style = CombineFontStyles(style, FontStyle::Italic);
        ch.style = style;
        ch.color = colorStack_.empty() ? baseColor : colorStack_.back();
        ch.tagSize = sizeStack_.empty() ? 0.0f : sizeStack_.back();
    };

    std::size_t t = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (t < tags_.size() && tags_[t].start == i) {
            const RichTextTag& tag = tags_[t++];
            switch (tag.type) {
                case RichTextTagType::Bold:
                    bold += tag.closing ? -1 : 1;
                    break;
                case RichTextTagType::Italic:
                    italic += tag.closing ? -1 : 1;
                    break;
                case RichTextTagType::Color:
                    if (tag.closing) {
                        // The parser reports a closing tag only when its opening tag came before,
                        // so the stack is not empty here. Popping brings back the enclosing
                        // colour.
                        colorStack_.pop_back();
                    } else {
                        colorStack_.push_back(tag.color);
                    }
                    break;
                case RichTextTagType::Size:
                    if (tag.closing) {
                        sizeStack_.pop_back();
                    } else {
                        sizeStack_.push_back(tag.size);
                    }
                    break;
                case RichTextTagType::Material:
                case RichTextTagType::Quad:
                    break;
            }
            // The tag has already taken effect, so an opening tag's characters carry the new style
            // and a closing tag's the one after it. PlaceLines depends on this when a line holds
            // nothing but tags.
            for (std::size_t k = tag.start; k < tag.end(); ++k) {
                chars_[k].c = text[k];
                chars_[k].kind = CharKind::Tag;
                styleAt(chars_[k]);
            }
            if (tag.type == RichTextTagType::Quad) {
                chars_[tag.start].kind = CharKind::Quad;
                chars_[tag.start].quad = static_cast<int>(quads_.size());
                quads_.push_back(tag.quad);
            }
            i = tag.end();
            continue;
        }
        LayoutChar& ch = chars_[i];
        const char32_t c = text[i];
        ch.c = c;
        styleAt(ch);
        if (c == U'\n') {
            ch.kind = CharKind::LineFeed;
        } else if (TextChars::IsInvisibleControl(c)) {
            ch.kind = CharKind::Control;
            ch.breakAfter = c == kZeroWidthSpace;
        } else if (TextChars::IsWhitespace(c)) {
            ch.kind = CharKind::Space;
            ch.breakAfter = TextChars::IsBreakingWhitespace(c);
        } else {
            ch.kind = CharKind::Glyph;
            ch.cjk = TextChars::IsCjk(c);
        }
        ++i;
    }
}

void TextLayout::Layout(Font& font, float baseSize, float scale, bool wrap, float width, float lineSpacing) {
    const unsigned version = font.textureVersion();
    Measure(font, baseSize, scale);
    // An atlas rebuilt while measuring invalidated the uvs measured before it.
    if (font.textureVersion() != version) Measure(font, baseSize, scale);
    BreakLines(wrap, width);
    PlaceLines(font, baseSize, scale, lineSpacing);
}

void TextLayout::Measure(Font& font, float baseSize, float scale) {
    for (LayoutChar& ch : chars_) {
        ch.width = 0.0f;
        ch.size = 0.0f;
        const float size = EffectiveSize(ch, baseSize, scale);
        switch (ch.kind) {
            case CharKind::Tag:
            case CharKind::Control:
                break;
            case CharKind::LineFeed:
                ch.size = size;
                break;
            case CharKind::Space:
            case CharKind::Glyph:
                ch.glyph = font.GetCharacterInfoOrReplacement(ch.c, size, ch.style);
                ch.width = ch.glyph.advance;
                ch.size = size;
                break;
            case CharKind::Quad: {
                const RichTextQuad& quad = quads_[static_cast<std::size_t>(ch.quad)];
                const float q = quad.size > 0.0f ? quad.size * scale : size;
                // A height of 0 would divide by zero, so the width alone then serves as the
                // aspect.
                const float aspect = quad.height > 0.0f ? quad.width / quad.height : quad.width;
                const float descent = font.GetMetrics(q).descent;
                ch.glyph = CharacterInfo{};
                ch.glyph.index = ch.c;
                ch.glyph.size = q;
                ch.glyph.style = ch.style;
                ch.glyph.advance = q * aspect;
                ch.glyph.maxX = ch.glyph.advance;
                // A quad of size 20 with aspect 2 and a font descent of 4 gets a box 40 wide that
                // reaches from -4 to 16.
                ch.glyph.minY = -descent;
                ch.glyph.maxY = q - descent;
                ch.glyph.uvBottomLeft = {quad.x, quad.y};
                ch.glyph.uvBottomRight = {quad.x + quad.width, quad.y};
                ch.glyph.uvTopRight = {quad.x + quad.width, quad.y + quad.height};
                ch.glyph.uvTopLeft = {quad.x, quad.y + quad.height};
                ch.width = ch.glyph.advance;
                ch.size = q;
                break;
            }
        }
    }
}

void TextLayout::BreakLines(bool wrap, float width) {
    lines_.clear();
    const std::size_t n = chars_.size();
    // Without this return the last step below would give the empty text one empty line.
    if (n == 0) return;
    const float limit = width + kTextFitTolerance;

    // A break opportunity: where the next line would start, and the line as it was there.
    struct Opportunity {
        std::size_t start = 0;
        float width = 0.0f;
        float size = 0.0f;
    };
    std::size_t lineStart = 0;
    float pen = 0.0f;      // advance of everything placed on the line
    float content = 0.0f;  // advance up to the end of the last non-blank character
    float lineSize = 0.0f;
    bool hasGlyph = false;
    bool hasOpportunity = false;
    Opportunity opportunity;

    // The values arrive as copies, so callers may pass content and lineSize although both are
    // reset here. The next line starts where this one ends, which leaves no gaps.
    const auto close = [&](std::size_t end, float lineWidth, float size) {
        LayoutLine line;
        line.start = lineStart;
        line.end = end;
        line.width = lineWidth;
        line.size = size;
        lines_.push_back(line);
        lineStart = end;
        pen = content = lineSize = 0.0f;
        hasGlyph = hasOpportunity = false;
    };
    const auto remember = [&](std::size_t start) {
        // Keeps the line's width and size as they are now, because by the time the break is taken
        // they may include characters that move to the next line.
        opportunity = {start, content, lineSize};
        hasOpportunity = true;
    };

    std::size_t i = 0;
    while (i < n) {
        const LayoutChar& ch = chars_[i];
        switch (ch.kind) {
            case CharKind::Tag:
            case CharKind::Control:
                if (ch.breakAfter) remember(i + 1);
                ++i;
                break;
            case CharKind::LineFeed:
                lineSize = std::max(lineSize, ch.size);
                close(i + 1, content, lineSize);
                ++i;
                break;
            case CharKind::Space:
                pen += ch.width;
                lineSize = std::max(lineSize, ch.size);
                // Comes after the size update, so that a blank ending the line still counts for
                // its height.
                if (ch.breakAfter) remember(i + 1);
                ++i;
                break;
            case CharKind::Glyph:
            case CharKind::Quad:
                // With width 20, letters of advance 5 and a space of 2.5, "aa bb" reaches 17.5 and
                // the last b would make it 22.5. The line closes after the space with width 10,
                // and "bb" is placed again from pen 0.
                if (wrap && pen + ch.width > limit) {
                    if (hasOpportunity && opportunity.start > lineStart) {
                        // Back to the opportunity: what follows it is laid out again on
                        // the new line (each character at most twice).
                        i = opportunity.start;
                        close(opportunity.start, opportunity.width, opportunity.size);
                        continue;
                    }
                    // A line without a glyph takes this one however wide it is; otherwise a glyph
                    // wider than the limit would close empty lines forever.
                    if (hasGlyph) {
                        close(i, content, lineSize);
                        continue;
                    }
                }
                if (ch.cjk && hasGlyph) remember(i);
                pen += ch.width;
                content = pen;
                lineSize = std::max(lineSize, ch.size);
                hasGlyph = true;
                if (ch.cjk) remember(i + 1);
                ++i;
                break;
        }
    }
    // The rest of the text; after a final line feed this is the empty last line.
    close(n, content, lineSize);
}

void TextLayout::PlaceLines(Font& font, float baseSize, float scale, float lineSpacing) {
    const float spacing = std::max(0.0f, lineSpacing);
    float offset = 0.0f;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        LayoutLine& line = lines_[k];
        float size = line.size;
        // A line of tags or controls only has gathered no size, so its first character supplies
        // one. The empty last line starts past the last character, which must not be indexed.
        if (size <= 0.0f) {
            size = line.start < chars_.size() ? EffectiveSize(chars_[line.start], baseSize, scale)
                                              : baseSize * scale;
        }
        const FontMetrics metrics = font.GetMetrics(size);
        line.height = metrics.lineHeight;
        line.ascent = metrics.ascent;
        // With height 12 and spacing 1.5 the leading is 6 and the next line starts at 18. With
        // spacing 0 the leading is -12, so the lines share one top.
        line.leading = k + 1 < lines_.size() ? (spacing - 1.0f) * line.height : 0.0f;
        line.offsetTop = offset;
        offset += line.height + line.leading;
    }
}

float TextLayout::BlockHeight(std::size_t count) const {
    float height = 0.0f;
    for (std::size_t k = 0; k < count && k < lines_.size(); ++k) {
        // The maximum is needed because with spacing below 1 a tall line can reach lower than
        // those after it: at spacing 0, heights 24 and 12 give 24.
        height = std::max(height, lines_[k].offsetTop + lines_[k].height);
    }
    return height;
}

float TextLayout::MaxWidth(std::size_t count) const {
    float width = 0.0f;
    for (std::size_t k = 0; k < count && k < lines_.size(); ++k) width = std::max(width, lines_[k].width);
    return width;
}

}  // namespace tessary
