#pragma once
// A font read from a TrueType/OpenType file (stb_truetype), metrics scaled to the size.
//
// A size is the em height in pixels. Up to four faces (one per FontStyle); a style without
// its own face uses the nearest loaded one (bold-italic -> bold -> italic -> normal). Fallback
// faces draw the characters the style's face lacks (e.g. CJK for a Latin font).
// Texture coordinates come from a virtual glyph atlas of kAtlasSize x kAtlasSize pixels:
// every (glyph, size, style) that is asked for gets a box (glyph size plus one pixel of
// padding on each side) on shelves filled left to right, bottom to top. Glyphs are rasterised
// (8-bit coverage, kept per glyph, size and style) only when a picture asks for their pixels, so
// laying text out costs no rasterising. When the atlas is full it is emptied and textureVersion() changes,
// like an engine font texture being rebuilt. A character without a glyph is drawn with the font's .notdef
// glyph metrics (its advance, or half the size when that is 0, and uv 0, which lies in the padding of the
// first box: no glyph pixels are found there). Font files are trusted content (stb_truetype does not defend
// against crafted files); they are checked only for being a readable font.
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Font.h"

namespace tessary {

class TrueTypeFont : public Font {
public:
    static constexpr int kAtlasSize = 2048;

    // The normal face from a file; nullptr, with an error logged, when the file cannot be
    // read or holds no font.
    static std::shared_ptr<TrueTypeFont> LoadFromFile(const std::string& path, int fontSize = 14);
    static std::shared_ptr<TrueTypeFont> LoadFromMemory(std::vector<unsigned char> bytes, std::string name,
                                                        int fontSize = 14);
    // Adds the face of one style; false, with an error logged, on failure (nothing changes).
    bool LoadStyleFromFile(FontStyle style, const std::string& path);
    // Adds a face that draws the characters the font's faces lack (fallbacks are asked in the order
    // they were added; metrics stay the normal face's); false, with an error logged, on failure.
    bool AddFallbackFromFile(const std::string& path);

    ~TrueTypeFont() override;
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    const std::string& name() const override { return name_; }
    int fontSize() const override { return fontSize_; }
    FontMetrics GetMetrics(float size) const override;
    bool HasCharacter(char32_t c) const override;
    bool GetCharacterInfo(char32_t c, CharacterInfo& info, float size, FontStyle style) override;
    CharacterInfo GetReplacementInfo(char32_t c, float size, FontStyle style) override;
    unsigned textureVersion() const override { return textureVersion_; }
    const GlyphCoverage* GetGlyphCoverage(const CharacterInfo& info) override;
    const GlyphCoverage* GetGlyphCoverageAt(const Vector2& uv) override;

private:
    struct Impl;
    TrueTypeFont(std::unique_ptr<Impl> impl, std::string name, int fontSize);

    std::unique_ptr<Impl> impl_;
    std::string name_;
    int fontSize_;
    unsigned textureVersion_ = 0;
};

}  // namespace tessary
