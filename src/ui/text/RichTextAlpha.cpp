/*
 * Turns an alpha into two hex digits and writes them over the alpha digits of eight-digit colour
 * tags. The replacement is as long as what it replaces, so the text keeps its length and offsets
 * found by the search stay valid while it is edited.
 */
#include "ui/text/RichTextAlpha.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "ui/text/BoundedRegex.h"

namespace tessary {

std::string RichTextAlpha::HexAlpha(float alpha) {
    const float scaled = alpha * 255.0f;
    // NaN counts as transparent; the cast truncates like the colour conversion of the engine.
    const int a = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, -1.0f, 256.0f));
    static constexpr char kDigits[] = "0123456789abcdef";
    const int v = std::clamp(a, 0, 255);
    return std::string{kDigits[v >> 4], kDigits[v & 15]};
}

bool RichTextAlpha::Rewrite(std::string& text, std::string_view hexAlpha) {
    static BoundedRegex regex(kColorPattern, {.caseless = true});
    if (hexAlpha.size() != 2) return false;
    bool changed = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const BoundedRegex::Result r = regex.Match(text, pos, false);
        if (r == BoundedRegex::Result::Error) {
            Log::WarningF("RichTextAlpha: the colour search stopped ({0})", regex.lastError());
            break;
        }
        if (r == BoundedRegex::Result::NoMatch) break;
        const BoundedRegex::Group digits = regex.groups()[1];
        // The group is exactly eight digits, so its last two are the alpha. In "<color=#FF8000FF>"
        // it spans 8 to 16 and the alpha starts at 14.
        const std::size_t at = digits.end - 2;
        // Compared byte by byte, so "7F" becomes "7f" and counts as a change once; a second pass
        // with the same alpha returns false.
        if (text[at] != hexAlpha[0] || text[at + 1] != hexAlpha[1]) {
            text[at] = hexAlpha[0];
            text[at + 1] = hexAlpha[1];
            changed = true;
        }
        pos = regex.groups()[0].end;
    }
    return changed;
}

}  // namespace tessary
