#pragma once
// HrefConversion: turns link tags in a text into coloured rich text and records each link.
//
//   <href=ID#NAME##TEXT#color|RRGGBB/>   ->   <color=#RRGGBB>TEXT</color>
//
// The tag syntax is kLinkPattern (a dot matches line breaks too); its first group must be "href"
// (exactly) for a tag to become a link, anything else that matches stays as typed. An id containing
// "S" wraps the link in coloured brackets [ ], one containing "s" (and no "S") in ( ).
//
// Each link's vertex range is counted from the converted text with the text generator's rules:
// four vertices per visible glyph and per inline image, none for blanks, line breaks, control
// characters or the characters of rich-text tags (when rich text is on).
//
// Safety: the search runs over text other players write. A text longer than maxLength bytes is not
// converted; a search that reaches the pattern's match or depth cap stops the conversion. Either
// way the raw text is the output, without links, and the caller says why (see Outcome). The work
// is linear in the text length: each candidate tag is matched only over the bytes up to the first
// "/>" after it, which is where every match of the pattern ends.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "ui/text/HrefTypes.h"

namespace tessary {

struct HrefConversion {
    static constexpr std::string_view kLinkPattern =
        R"(\<([0-9A-Za-z]+)=(.+?)(#(.+?))?((\|[0-9]+){0,2})(##(.+?))?(#color((\|[0-9A-Za-z]+){0,2}))?\/>)";
    // Inline-image tags (the text generator draws them; they count as one glyph).
    static constexpr std::string_view kQuadPattern = R"(\<quad.*?\/\>)";
    // The settings key of the longest text (bytes) that is converted, and its default.
    static constexpr std::string_view kMaxLengthKey = "/ui/richTextMaxLength";
    static constexpr std::size_t kDefaultMaxLength = 32768;

    enum class Outcome { Converted, TooLong, PatternFailed };

    // output and links are replaced. textColor is the colour of a link whose colour does not parse;
    // richText says whether the generator will treat tags as markup (for the vertex ranges).
    static Outcome Convert(std::string_view raw, const Color& textColor, bool richText, std::size_t maxLength,
                           std::string& output, std::vector<HrefInfo>& links);
    // The settings value of kMaxLengthKey (the default when absent or not positive).
    static std::size_t MaxLengthSetting();
    // Why the last Convert that failed on the pattern stopped.
    static const std::string& LastPatternError();
    // The link colour: empty text blue; an HTML colour, else "#" + text, else textColor.
    static Color ParseLinkColor(std::string_view text, const Color& textColor);
};

}  // namespace tessary
