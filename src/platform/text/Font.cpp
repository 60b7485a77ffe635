/*
 * Base-class behaviour built on the virtual GetCharacterInfo, with null coverage lookups and a
 * fallback to GetReplacementInfo for missing glyphs.
 */
#include "platform/text/Font.h"

#include "platform/text/Utf8.h"

namespace tessary {

void Font::RequestCharactersInTexture(std::string_view utf8, float size, FontStyle style) {
    CharacterInfo info;
    // The results are discarded: the request only matters for what GetCharacterInfo does inside
    // the font.
    for (char32_t c : Utf8::Decode(utf8)) GetCharacterInfo(c, info, size, style);
}

const GlyphCoverage* Font::GetGlyphCoverage(const CharacterInfo&) { return nullptr; }

const GlyphCoverage* Font::GetGlyphCoverageAt(const Vector2&) { return nullptr; }

CharacterInfo Font::GetCharacterInfoOrReplacement(char32_t c, float size, FontStyle style) {
    CharacterInfo info;
    if (GetCharacterInfo(c, info, size, style)) return info;
    return GetReplacementInfo(c, size, style);
}

}  // namespace tessary
