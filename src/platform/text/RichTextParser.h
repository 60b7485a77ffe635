#pragma once
// Rich-text tags: which parts of a text are markup, and what they set.
//
// Tags (names are lower case, values exact; no spaces except between quad attributes):
//   <b> </b>                 bold
//   <i> </i>                 italic
//   <color=V> </color>       V: "#RRGGBB", "#RRGGBBAA" (hex digits in either case) or a
//                            colour name of ColorUtility (red, blue, orange ...)
//   <size=N> </size>         N: a decimal number, 0 < N <= kMaxTagSize, in font size units
//   <material=N> </material> N: a non-negative integer (carried, draws nothing different)
//   <quad a=v a=v ...>       an inline image in one character slot; "<quad .../>" is the same.
//                            Attributes: name (text), material (integer), size, x, y,
//                            width, height (decimal numbers, size and width/height >= 0);
//                            unknown attributes are ignored; no closing tag.
// Any value may be written in double or single quotes. A tag may not contain '<' or '>'.
//
// Matching: an opening tag is markup only when a closing tag of the same kind follows it
// and closes it - each kind keeps its own stack, so a closing tag closes the latest open tag
// of its kind and <b><i>x</b></i> is valid. An opening tag that is never closed, a closing
// tag with nothing to close, an unknown tag and a tag with a bad value are literal text.
// Parsing is linear in the text length and accepts any input.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

namespace tessary {

enum class RichTextTagType { Bold, Italic, Color, Size, Material, Quad };

struct RichTextQuad {
    std::string name;
    int material = 0;
    float size = 0.0f;  // 0: the font size in effect
    float x = 0.0f;     // uv rectangle of the image; width / height is also its aspect
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

struct RichTextTag {
    RichTextTagType type = RichTextTagType::Bold;
    bool closing = false;
    std::size_t start = 0;   // code point index of '<'
    std::size_t length = 0;  // code points up to and including '>'
    Color color;             // Color opening tags
    float size = 0.0f;       // Size opening tags
    int material = 0;        // Material opening tags
    RichTextQuad quad;       // Quad tags

    std::size_t end() const { return start + length; }
};

struct RichTextParser {
    static constexpr float kMaxTagSize = 10000.0f;

    // The tags of text that are markup, in text order (out is cleared first). Nothing
    // overlaps; every closing tag's opening tag precedes it.
    static void Parse(std::u32string_view text, std::vector<RichTextTag>& out);
    static std::vector<RichTextTag> Parse(std::u32string_view text);
};

}  // namespace tessary
