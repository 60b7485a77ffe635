#pragma once
// A font with exact, table-driven metrics, for tests that must know every position.
//
// At size s (all values exact in binary for sizes that are multiples of 10):
//   ascent s, descent s/5, line height 6s/5 (the baseline sits s below the line top)
//   advance 0.5s for every character, except
//     space U+0020        0.25s      tab U+0009          1s
//     'i' and 'l'         0.25s      'M' and 'W'         0.75s
//     CJK (TextChars::IsCjk) and the ideographic space U+3000   1s
//   bold (and bold-italic) advances are 6/5 of the normal ones; italic changes nothing
//   glyph box: x from 0 to the advance, y from -s/10 to 4s/5 (inside the line box, so the
//     bottom of a glyph lies above the top of a glyph on the next single-spaced line)
//   uv: a 16 x 16 grid of cells indexed by the low byte of the code point, cell (c % 16,
//     c / 16 % 16), bottom-left corner (col/16, row/16), each cell 1/16 wide and high
//   missing characters: the private use area U+E000..U+F8FF, plus any RemoveCharacter;
//     their replacement glyph has advance 0.6s (bold 0.72s), the default box and uv 0.
// The table can be changed with SetAdvance and RemoveCharacter.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/text/Font.h"

namespace tessary {

class TestFont : public Font {
public:
    explicit TestFont(int fontSize = 10, std::string name = "TestFont");

    // Advance of c becomes factor x size (normal style); the character becomes present.
    void SetAdvance(char32_t c, float factor);
    void RemoveCharacter(char32_t c);
    // Normal-style advance factor of c (present or not).
    float AdvanceFactor(char32_t c) const;

    const std::string& name() const override { return name_; }
    int fontSize() const override { return fontSize_; }
    FontMetrics GetMetrics(float size) const override;
    bool HasCharacter(char32_t c) const override;
    bool GetCharacterInfo(char32_t c, CharacterInfo& info, float size, FontStyle style) override;
    CharacterInfo GetReplacementInfo(char32_t c, float size, FontStyle style) override;

private:
    CharacterInfo MakeInfo(char32_t c, float advanceFactor, float size, FontStyle style) const;

    int fontSize_;
    std::string name_;
    std::unordered_map<char32_t, float> advances_;
    std::unordered_set<char32_t> removed_;
};

}  // namespace tessary
