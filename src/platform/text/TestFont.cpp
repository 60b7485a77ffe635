/*
 * Implements a font whose metrics come from a small table and plain arithmetic. The advance
 * factors and the set of removed characters together decide which characters are present. Real and
 * replacement glyphs both start from MakeInfo, which scales the box, and then get their own uv or
 * advance.
 */
#include "platform/text/TestFont.h"

#include "platform/text/TextChars.h"

namespace tessary {

namespace {

constexpr float kDefaultFactor = 0.5f;

bool InPrivateUseArea(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

}  // namespace

TestFont::TestFont(int fontSize, std::string name) : fontSize_(fontSize), name_(std::move(name)) {
    advances_ = {{U' ', 0.25f}, {U'\t', 1.0f}, {U'i', 0.25f}, {U'l', 0.25f},
                 {U'M', 0.75f}, {U'W', 0.75f}, {0x3000, 1.0f}};
}

void TestFont::SetAdvance(char32_t c, float factor) {
    advances_[c] = factor;
    removed_.erase(c);
}

// The table entry stays, so AdvanceFactor still answers for a removed character; a later
// SetAdvance makes it present again.
void TestFont::RemoveCharacter(char32_t c) { removed_.insert(c); }

float TestFont::AdvanceFactor(char32_t c) const {
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    return TextChars::IsCjk(c) ? 1.0f : kDefaultFactor;
}

FontMetrics TestFont::GetMetrics(float size) const { return {size, size / 5.0f, size * 6.0f / 5.0f}; }

bool TestFont::HasCharacter(char32_t c) const {
    // Removal is tested first and wins over a table entry.
    if (removed_.count(c) != 0) return false;
    return !InPrivateUseArea(c) || advances_.count(c) != 0;
}

bool TestFont::GetCharacterInfo(char32_t c, CharacterInfo& info, float size, FontStyle style) {
    if (!HasCharacter(c)) return false;
    info = MakeInfo(c, AdvanceFactor(c), size, style);
    // For 'A' (65) this gives column 1 and row 4, so the bottom-left uv is (0.0625, 0.25).
    const float col = static_cast<float>(c % 16);
    const float row = static_cast<float>(c / 16 % 16);
    const float u0 = col / 16.0f, v0 = row / 16.0f, u1 = (col + 1.0f) / 16.0f, v1 = (row + 1.0f) / 16.0f;
    info.uvBottomLeft = {u0, v0};
    info.uvBottomRight = {u1, v0};
    info.uvTopRight = {u1, v1};
    info.uvTopLeft = {u0, v1};
    return true;
}

CharacterInfo TestFont::GetReplacementInfo(char32_t c, float size, FontStyle style) {
    // 3/5 rather than 0.6f so that the advance is exact for sizes that are multiples of 5.
    CharacterInfo info = MakeInfo(c, 0.0f, size, style);
    info.advance = size * 3.0f / 5.0f;
    if (IsBold(style)) info.advance = info.advance * 6.0f / 5.0f;
    info.maxX = info.advance;
    return info;
}

CharacterInfo TestFont::MakeInfo(char32_t c, float advanceFactor, float size, FontStyle style) const {
    CharacterInfo info;
    info.index = c;
    info.size = size;
    info.style = style;
    info.advance = advanceFactor * size;
    // Multiplying before dividing keeps the result exact where it can be: an advance of 5 gives 30
    // / 5 = 6, while 1.2f has no exact binary value.
    if (IsBold(style)) info.advance = info.advance * 6.0f / 5.0f;
    info.minX = 0.0f;
    info.maxX = info.advance;
    info.minY = -size / 10.0f;
    info.maxY = size * 4.0f / 5.0f;
    return info;
}

}  // namespace tessary
