#pragma once
// Character classes that line breaking and the test font agree on.
namespace tessary {

struct TextChars {
    // Ideographs, kana, hangul, CJK symbols and full-width forms: a line may break before
    // and after each of them.
    static constexpr bool IsCjk(char32_t c) {
        return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
               (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
               (c >= 0x20000 && c <= 0x3FFFF);
    }
    // Blank characters: they advance the pen and draw nothing.
    static constexpr bool IsWhitespace(char32_t c) {
        return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x3000;
    }
    // Blanks after which a line may break (all but the no-break space).
    static constexpr bool IsBreakingWhitespace(char32_t c) { return IsWhitespace(c) && c != 0x00A0; }
    // Control and format characters (other than line feed and tab): no width, nothing drawn.
    // The zero-width space is among them and is also a break opportunity.
    static constexpr bool IsInvisibleControl(char32_t c) {
        return (c < 0x20 && c != U'\n' && c != U'\t') || (c >= 0x7F && c <= 0x9F) ||
               (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
    }
};

}  // namespace tessary
