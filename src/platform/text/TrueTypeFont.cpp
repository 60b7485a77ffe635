/*
 * Turns font files into glyph metrics, atlas coordinates and, on demand, coverage pixels. Loading
 * parses the bytes into a Face; GetCharacterInfo then resolves a character to a face and glyph
 * index, reserves an atlas box and caches the result under character, size and style. The two
 * coverage lookups start from that cache, so they find only glyphs measured since the atlas was
 * last emptied. Impl holds the state they share, and its Clear drops glyphs, boxes and coverage
 * together. Whenever that happens the texture version goes up, telling holders of older infos that
 * their coordinates are stale.
 */
#include "platform/text/TrueTypeFont.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/log/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace tessary {

namespace {

// Larger files are not fonts a client ships.
constexpr std::uintmax_t kMaxFontFileBytes = 64u * 1024u * 1024u;

// The parsed info keeps a raw pointer into data. Moving a Face keeps the vector's heap buffer and
// so the pointer; a copy's info would still point into the source's buffer.
struct Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// Takes ownership of the bytes, because stb_truetype reads from them for as long as the face is
// used. The name only serves the error message.
std::optional<Face> MakeFace(std::vector<unsigned char> bytes, const std::string& name) {
    Face face;
    face.data = std::move(bytes);
    // Index 0 selects the first font when the data is a collection. Data shorter than 12 bytes,
    // including an empty file, gets -1 and is reported as no font.
    const int offset = face.data.size() >= 12 ? stbtt_GetFontOffsetForIndex(face.data.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&face.info, face.data.data(), offset)) {
        Log::ErrorF("TrueTypeFont: {0} is not a TrueType or OpenType font", name);
        return std::nullopt;
    }
    return face;
}

// Returns the whole file or nothing. The size is checked before the buffer is allocated, and a
// read that delivers fewer bytes than that size sets the stream's fail state and counts as an
// error.
std::optional<std::vector<unsigned char>> ReadFile(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        Log::ErrorF("TrueTypeFont: cannot read {0}: {1}", path, ec.message());
        return std::nullopt;
    }
    if (size > kMaxFontFileBytes) {
        Log::ErrorF("TrueTypeFont: {0} is too large for a font ({1} bytes)", path, size);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        Log::ErrorF("TrueTypeFont: cannot read {0}", path);
        return std::nullopt;
    }
    return bytes;
}

// Identifies one cached glyph. The size is compared by its bits, so 14 and 14.5 are separate
// glyphs with separate boxes.
struct GlyphKey {
    char32_t c;
    std::uint32_t sizeBits;
    int style;
    bool operator==(const GlyphKey&) const = default;
};

// The three parts occupy separate bits before mixing: style in bits 0 and 1, size in 2 to 33, the
// character from 34 up. The shifts and the multiplication then spread them into the low bits that
// pick a bucket.
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::uint64_t h = (static_cast<std::uint64_t>(k.c) << 34) ^
                          (static_cast<std::uint64_t>(k.sizeBits) << 2) ^ static_cast<std::uint64_t>(k.style);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }
};

// A glyph's box in the atlas (including its padding).
struct AtlasBox {
    int width = 0;
    int height = 0;
    GlyphKey key{};
};

// Copying through memcpy reads the float's bits without breaking the aliasing rules.
GlyphKey KeyOf(char32_t c, float size, FontStyle style) {
    std::uint32_t sizeBits;
    std::memcpy(&sizeBits, &size, sizeof sizeBits);
    return {c, sizeBits, static_cast<int>(style)};
}

}  // namespace

// A character's glyph: its info as handed out and the face and glyph index it was drawn from.
struct GlyphEntry {
    CharacterInfo info;
    const Face* face = nullptr;
    int glyph = 0;
};

// Cached entries point at faces stored here, so replacing a face must go together with Clear.
struct TrueTypeFont::Impl {
    std::array<std::optional<Face>, 4> faces;      // indexed by FontStyle
    // Held by pointer so that a Face keeps its address when the vector grows.
    std::vector<std::unique_ptr<Face>> fallbacks;  // for characters the faces lack, in order
    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> glyphs;
    // The boxes of the atlas by shelf (its bottom row) and left column, to find a glyph from a uv.
    std::map<int, std::map<int, AtlasBox>> boxes;
    // Glyphs rasterised so far (only when asked for); they belong to the current atlas.
    std::unordered_map<GlyphKey, GlyphCoverage, GlyphKeyHash> coverage;
    // Left edge of the next box; penY is the bottom row of the current shelf and shelfHeight its
    // tallest box so far.
    int penX = 0;
    int penY = 0;
    int shelfHeight = 0;

    // Forgets what was placed but keeps the faces. Pointers returned by GetGlyphCoverage dangle
    // afterwards, and callers must raise the texture version.
    void Clear() {
        glyphs.clear();
        boxes.clear();
        coverage.clear();
        penX = penY = shelfHeight = 0;
    }

    // Walks the style's row of candidates and takes the first loaded face: bold-italic tries 3, 1,
    // 2, then 0. The last return relies on slot 0, which LoadFromMemory fills before the font
    // exists.
    const Face& FaceFor(FontStyle style) const {
        static constexpr std::array<std::array<int, 4>, 4> kFallbacks = {{
            {0, 0, 0, 0},  // normal
            {1, 0, 0, 0},  // bold
            {2, 0, 0, 0},  // italic
            {3, 1, 2, 0},  // bold-italic
        }};
        // The mask keeps the index within the four rows.
        for (int candidate : kFallbacks[static_cast<int>(style) & 3]) {
            if (faces[candidate]) return *faces[candidate];
        }
        return *faces[0];
    }

    // The face that draws c in style (the style's face, else the first fallback that has c) and
    // the glyph index there; glyph 0 when none has it.
    std::pair<const Face*, int> Resolve(char32_t c, FontStyle style) const {
        // Only the style's chosen face and the fallbacks are asked; a character found solely in
        // another style's face stays unresolved.
        const Face& face = FaceFor(style);
        const int glyph = stbtt_FindGlyphIndex(&face.info, static_cast<int>(c));
        if (glyph != 0) return {&face, glyph};
        for (const auto& fallback : fallbacks) {
            const int g = stbtt_FindGlyphIndex(&fallback->info, static_cast<int>(c));
            if (g != 0) return {fallback.get(), g};
        }
        return {&face, 0};
    }

    // Reserves a w x h box; false when the atlas had to be emptied first (the caller's
    // version changes) - the box is then placed in the fresh atlas.
    bool Pack(int w, int h, int& x, int& y) {
        // Neither side may exceed kAtlasSize, which GetCharacterInfo checks first; a larger box
        // would not fit even an empty atlas.
        bool rebuilt = false;
        // With the pen at 2040, a box 12 wide would end at 2052, past 2048, so it opens a new
        // shelf above the tallest box of this one.
        if (penX + w > kAtlasSize) {
            penY += shelfHeight;
            penX = 0;
            shelfHeight = 0;
        }
        // Shelves are not reused individually: once the top is reached everything goes, and the
        // pen restarts at 0, 0.
        if (penY + h > kAtlasSize) {
            Clear();
            rebuilt = true;
        }
        x = penX;
        y = penY;
        penX += w;
        if (h > shelfHeight) shelfHeight = h;
        return !rebuilt;
    }
};

// The font is named after the file without folder and extension, so "fonts/Sans.ttf" becomes
// "Sans".
std::shared_ptr<TrueTypeFont> TrueTypeFont::LoadFromFile(const std::string& path, int fontSize) {
    auto bytes = ReadFile(path);
    if (!bytes) return nullptr;
    return LoadFromMemory(std::move(*bytes), std::filesystem::path(path).stem().string(), fontSize);
}

// The face goes into slot 0, which metrics and style lookup depend on, before the font is
// constructed.
std::shared_ptr<TrueTypeFont> TrueTypeFont::LoadFromMemory(std::vector<unsigned char> bytes, std::string name,
                                                           int fontSize) {
    auto face = MakeFace(std::move(bytes), name);
    if (!face) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->faces[0] = std::move(face);
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<TrueTypeFont>(new TrueTypeFont(std::move(impl), std::move(name), fontSize));
}

TrueTypeFont::TrueTypeFont(std::unique_ptr<Impl> impl, std::string name, int fontSize)
    : impl_(std::move(impl)), name_(std::move(name)), fontSize_(fontSize) {}

// Defined here because Impl is incomplete in the header and unique_ptr needs the full type to
// delete it.
TrueTypeFont::~TrueTypeFont() = default;

// Both loading steps finish before anything is replaced, so a failure leaves the font as it was.
// Passing Normal replaces the face that GetMetrics reads.
bool TrueTypeFont::LoadStyleFromFile(FontStyle style, const std::string& path) {
    auto bytes = ReadFile(path);
    if (!bytes) return false;
    auto face = MakeFace(std::move(*bytes), path);
    if (!face) return false;
    impl_->faces[static_cast<int>(style) & 3] = std::move(face);
    // Cached glyph indices belong to the face just replaced and mean nothing in the new one.
    impl_->Clear();
    ++textureVersion_;
    return true;
}

// Uses the normal face whatever style or fallback draws the text. Descent is negative in the
// font's units and is returned positive: with 2048 units per em, ascent 1900, descent -500 and no
// gap, size 20.48 gives 19, 5 and a line height of 24.
FontMetrics TrueTypeFont::GetMetrics(float size) const {
    const stbtt_fontinfo& info = impl_->faces[0]->info;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, size);
    return {static_cast<float>(ascent) * scale, static_cast<float>(-descent) * scale,
            static_cast<float>(ascent - descent + lineGap) * scale};
}

bool TrueTypeFont::AddFallbackFromFile(const std::string& path) {
    auto bytes = ReadFile(path);
    if (!bytes) return false;
    auto face = MakeFace(std::move(*bytes), path);
    if (!face) return false;
    impl_->fallbacks.push_back(std::make_unique<Face>(std::move(*face)));
    // Characters that had no glyph may have one now.
    impl_->Clear();
    ++textureVersion_;
    return true;
}

// Fallback faces count too, since Resolve asks them after the normal face.
bool TrueTypeFont::HasCharacter(char32_t c) const { return impl_->Resolve(c, FontStyle::Normal).second != 0; }

// Returns false and leaves info untouched when no face has the character. A first request may
// empty the atlas and so invalidate infos handed out earlier, even in the middle of a text;
// callers notice by comparing textureVersion.
bool TrueTypeFont::GetCharacterInfo(char32_t c, CharacterInfo& info, float size, FontStyle style) {
    const GlyphKey key = KeyOf(c, size, style);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) {
        info = it->second.info;
        return true;
    }
    const auto [facePtr, glyph] = impl_->Resolve(c, style);
    if (glyph == 0) return false;
    const Face& face = *facePtr;

    const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, size);
    int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&face.info, glyph, &advance, &bearing);
    CharacterInfo result;
    result.index = c;
    result.size = size;
    result.style = style;
    result.advance = static_cast<float>(advance) * scale;
    // A glyph without an outline, such as a space, skips this and keeps its advance with an empty
    // box.
    if (stbtt_GetGlyphBox(&face.info, glyph, &x0, &y0, &x1, &y1)) {
        result.minX = static_cast<float>(x0) * scale;
        result.maxX = static_cast<float>(x1) * scale;
        result.minY = static_cast<float>(y0) * scale;
        result.maxY = static_cast<float>(y1) * scale;
    }
    // Sizes are compared as floats first so that absurd sizes never reach an int.
    const float boxW = std::ceil(result.glyphWidth()) + 2.0f;
    const float boxH = std::ceil(result.glyphHeight()) + 2.0f;
    // Empty and oversized glyphs get no box. They are still cached below, so their metrics work
    // while coverage lookups return nullptr.
    if (result.glyphWidth() > 0.0f && result.glyphHeight() > 0.0f && boxW <= kAtlasSize &&
        boxH <= kAtlasSize) {
        int x = 0, y = 0;
        // Must run before this glyph is stored in boxes and glyphs, because Pack may clear both.
        if (!impl_->Pack(static_cast<int>(boxW), static_cast<int>(boxH), x, y)) ++textureVersion_;
        impl_->boxes[y][x] = AtlasBox{static_cast<int>(boxW), static_cast<int>(boxH), key};
        // Coordinates skip the padding and keep the fractional size: a 9.3 wide glyph in the box
        // at 0 spans texels 1 to 10.3.
        const float u0 = static_cast<float>(x + 1) / kAtlasSize;
        const float v0 = static_cast<float>(y + 1) / kAtlasSize;
        const float u1 = (static_cast<float>(x + 1) + result.glyphWidth()) / kAtlasSize;
        const float v1 = (static_cast<float>(y + 1) + result.glyphHeight()) / kAtlasSize;
        result.uvBottomLeft = {u0, v0};
        result.uvBottomRight = {u1, v0};
        result.uvTopRight = {u1, v1};
        result.uvTopLeft = {u0, v1};
    }
    impl_->glyphs.emplace(key, GlyphEntry{result, &face, glyph});
    info = result;
    return true;
}

// Measures glyph 0 of the style's face. The result is neither cached nor given an atlas box, so it
// never empties the atlas.
CharacterInfo TrueTypeFont::GetReplacementInfo(char32_t c, float size, FontStyle style) {
    const Face& face = impl_->FaceFor(style);
    const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, size);
    int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&face.info, 0, &advance, &bearing);
    CharacterInfo info;
    info.index = c;
    info.size = size;
    info.style = style;
    info.advance = advance > 0 ? static_cast<float>(advance) * scale : size / 2.0f;
    if (stbtt_GetGlyphBox(&face.info, 0, &x0, &y0, &x1, &y1)) {
        info.minX = static_cast<float>(x0) * scale;
        info.maxX = static_cast<float>(x1) * scale;
        info.minY = static_cast<float>(y0) * scale;
        info.maxY = static_cast<float>(y1) * scale;
    } else {
        // Without an outline the box spans the advance in width and runs from the descent below
        // the baseline up to the ascent.
        const FontMetrics m = GetMetrics(size);
        info.maxX = info.advance;
        info.minY = -m.descent;
        info.maxY = m.ascent;
    }
    return info;
}

// Rasterises on the first request and serves later ones from the cache. The returned pointer
// belongs to the font and holds until the atlas is next emptied.
const GlyphCoverage* TrueTypeFont::GetGlyphCoverage(const CharacterInfo& info) {
    const GlyphKey key = KeyOf(info.index, info.size, info.style);
    const auto known = impl_->glyphs.find(key);
    // Only a glyph of the current atlas, at the box it was given (older infos point elsewhere).
    if (known == impl_->glyphs.end()) return nullptr;
    const CharacterInfo& glyphInfo = known->second.info;
    // Exact comparison works because infos are copies of the cached one. A boxed glyph's right
    // edge lies above 0, so a 0 there marks a glyph that got no box.
    if (glyphInfo.uvBottomLeft.x != info.uvBottomLeft.x || glyphInfo.uvBottomLeft.y != info.uvBottomLeft.y ||
        glyphInfo.glyphWidth() <= 0.0f || glyphInfo.uvTopRight.x == 0.0f)
        return nullptr;
    if (auto it = impl_->coverage.find(key); it != impl_->coverage.end()) return &it->second;

    const Face& face = *known->second.face;
    const int glyph = known->second.glyph;
    const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, glyphInfo.size);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel box, y down from the baseline
    stbtt_GetGlyphBitmapBox(&face.info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    GlyphCoverage result;
    result.atlasSize = kAtlasSize;
    // The glyph box's bottom-left (minX, minY) lies at the first texel inside the atlas box's padding.
    result.atlasX = glyphInfo.uvBottomLeft.x * kAtlasSize + static_cast<float>(x0) - glyphInfo.minX;
    result.atlasY = glyphInfo.uvBottomLeft.y * kAtlasSize - static_cast<float>(y1) - glyphInfo.minY;
    // The pixel box is the glyph box rounded outwards, which the atlas box was checked to hold.
    const int width = x1 - x0, height = y1 - y0;
    if (width > 0 && height > 0 && width <= kAtlasSize + 2 && height <= kAtlasSize + 2) {
        std::vector<std::uint8_t> topDown(static_cast<size_t>(width) * height, 0);
        stbtt_MakeGlyphBitmap(&face.info, topDown.data(), width, height, width, scale, scale, glyph);
        result.width = width;
        result.height = height;
        result.pixels.resize(topDown.size());
        // stb_truetype writes the top row first while the atlas counts rows upwards, so rows are
        // reversed: of three rows, the last becomes row 0.
        for (int row = 0; row < height; ++row) {
            std::memcpy(&result.pixels[static_cast<size_t>(row) * width],
                        &topDown[static_cast<size_t>(height - 1 - row) * width], static_cast<size_t>(width));
        }
    }
    // An empty pixel box is stored as well, so it is not computed again. Map elements keep their
    // address when later insertions rehash the table.
    return &impl_->coverage.emplace(key, std::move(result)).first->second;
}

// Finds the box by two ordered lookups, shelf then column, and hands its glyph to
// GetGlyphCoverage, which may rasterise it.
const GlyphCoverage* TrueTypeFont::GetGlyphCoverageAt(const Vector2& uv) {
    const float tx = uv.x * kAtlasSize, ty = uv.y * kAtlasSize;
    // Written as a negated condition so that NaN coordinates are rejected too, before the
    // conversion to int.
    if (!(tx >= 0.0f && ty >= 0.0f && tx < kAtlasSize && ty < kAtlasSize)) return nullptr;
    const int x = static_cast<int>(tx), y = static_cast<int>(ty);
    // upper_bound gives the first shelf above y; one step back is the shelf starting at or below
    // it. The column search works the same way.
    auto shelf = impl_->boxes.upper_bound(y);
    if (shelf == impl_->boxes.begin()) return nullptr;
    --shelf;
    auto box = shelf->second.upper_bound(x);
    if (box == shelf->second.begin()) return nullptr;
    --box;
    // The padding around a glyph belongs to no glyph (uv 0, the replacement's, lies in padding).
    if (x < box->first + 1 || y < shelf->first + 1 || x >= box->first + box->second.width - 1 ||
        y >= shelf->first + box->second.height - 1)
        return nullptr;
    const auto known = impl_->glyphs.find(box->second.key);
    return known == impl_->glyphs.end() ? nullptr : GetGlyphCoverage(known->second.info);
}

}  // namespace tessary
