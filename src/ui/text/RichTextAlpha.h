#pragma once
// RichTextAlpha: sets the alpha digits of every "<color=#RRGGBBAA>" tag in a text (hex digits in
// either case) to one alpha, so rich-text colours fade with the text that holds them.
#include <string>
#include <string_view>

namespace tessary {

struct RichTextAlpha {
    static constexpr std::string_view kColorPattern = "<color=#([a-f0-9]{8})>";

    // clamp(int(alpha x 255), 0, 255) as lower-case hex, at least two digits (0.5 -> "7f").
    static std::string HexAlpha(float alpha);
    // Overwrites the last two colour digits of every tag with hexAlpha, in place; true when the text
    // changed. A search that reaches the pattern's caps leaves the rest of the text as it is.
    static bool Rewrite(std::string& text, std::string_view hexAlpha);
};

}  // namespace tessary
