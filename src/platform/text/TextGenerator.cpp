/*
 * Turns a UTF-8 text and its settings into glyph vertices and into records for characters, lines
 * and inline images. Populate answers from a one-entry cache or decodes the text and calls
 * Generate, which checks the settings, has the layout style the characters, chooses the size, lays
 * out the lines and lets Emit place them in the rectangle. The preferred-size queries go through
 * Populate too, so they replace the current output and the cache entry.
 */
#include "platform/text/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log/Log.h"
#include "platform/text/Utf8.h"

namespace tessary {

namespace {

bool Finite(float f) { return std::isfinite(f); }

// Why the settings cannot be generated, or nullptr when they can.
const char* InvalidReason(const TextGenerationSettings& s) {
    if (!s.font) return "the settings have no font";
    // NaN makes every ordered comparison false, so the finiteness test has to stand beside the
    // sign test.
    if (!Finite(s.scaleFactor) || s.scaleFactor <= 0.0f)
        return "the scale factor must be finite and positive";
    if (!Finite(s.generationExtents.x) || !Finite(s.generationExtents.y)) return "the extents must be finite";
    if (!Finite(s.pivot.x) || !Finite(s.pivot.y)) return "the pivot must be finite";
    if (!Finite(s.lineSpacing)) return "the line spacing must be finite";
    if (s.fontSize < 0 || s.fontSize > TextGenerator::kMaxFontSize) return "the font size is out of range";
    return nullptr;
}

}  // namespace

TextGenerator::TextGenerator(int characters) {
    // A negative count reserves nothing; the cast alone would turn it into a huge size.
    const auto n = static_cast<std::size_t>(std::max(0, characters));
    decoded_.reserve(n);
    characters_.reserve(n);
    verts_.reserve(4 * n);
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
    // The font is tested before it is dereferenced, so without a font each call generates again
    // and logs the error again. Other rejected settings, such as a scale factor of 0, are cached
    // like a success and return false again without a new log entry.
    if (cached_ && settings.font && text == cachedText_ && settings == cachedSettings_ &&
        settings.font->textureVersion() == cachedTextureVersion_) {
        return cachedResult_;
    }
    decoded_.clear();
    Utf8::Decode(text, decoded_);
    cachedResult_ = Generate(settings);
    cached_ = true;
    cachedText_.assign(text);
    cachedSettings_ = settings;
    // Read after Generate, because measuring can rebuild the font's atlas and change the version;
    // the earlier value would make the next identical call miss the cache.
    cachedTextureVersion_ = settings.font ? settings.font->textureVersion() : 0;
    return cachedResult_;
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.updateBounds = true;
    Populate(text, s);
    return rectExtents_.width;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    // The horizontal mode stays as given, so a wrapping text is measured at the width of
    // generationExtents.
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.updateBounds = true;
    Populate(text, s);
    return rectExtents_.height;
}

void TextGenerator::Invalidate() {
    cached_ = false;
    // Drops the cached shared pointer, so the cache no longer keeps the font alive. The output of
    // the last call stays readable.
    cachedSettings_ = TextGenerationSettings{};
}

void TextGenerator::Clear() {
    verts_.clear();
    characters_.clear();
    lines_.clear();
    quads_.clear();
    characterCountVisible_ = 0;
    fontSizeUsedForBestFit_ = 0;
    rectExtents_ = Rect();
}

bool TextGenerator::Generate(const TextGenerationSettings& settings) {
    // Clearing before the check means that rejected settings leave no results of the previous text
    // behind.
    Clear();
    if (const char* reason = InvalidReason(settings)) {
        Log::ErrorF("TextGenerator.Populate: {0}", reason);
        return false;
    }
    const float width = std::max(0.0f, settings.generationExtents.x) * settings.scaleFactor;
    const float height = std::max(0.0f, settings.generationExtents.y) * settings.scaleFactor;
    layout_.Style(decoded_, settings.richText, settings.fontStyle, settings.color);
    fontSizeUsedForBestFit_ =
        settings.resizeTextForBestFit ? BestFitSize(settings, width, height) : settings.fontSize;
    // Needed after the best-fit search as well, since the last size probed there may be one that
    // did not fit. Style is not repeated, because Layout leaves the styles and tag sizes as they
    // are.
    layout_.Layout(*settings.font, static_cast<float>(fontSizeUsedForBestFit_), settings.scaleFactor,
                   settings.horizontalOverflow == HorizontalWrapMode::Wrap, width, settings.lineSpacing);
    Emit(settings, width, height);
    return true;
}

int TextGenerator::BestFitSize(const TextGenerationSettings& settings, float width, float height) {
    const int a = std::clamp(settings.resizeTextMinSize, 1, kMaxFontSize);
    const int b = std::clamp(settings.resizeTextMaxSize, 1, kMaxFontSize);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    const auto fits = [&](int size) {
        layout_.Layout(*settings.font, static_cast<float>(size), settings.scaleFactor, wrap, width,
                       settings.lineSpacing);
        const std::size_t n = layout_.lines().size();
        return layout_.BlockHeight(n) <= height + kTextFitTolerance &&
               layout_.MaxWidth(n) <= width + kTextFitTolerance;
    };
    // Invariant: good fits (or is the minimum), bad does not (or is past the maximum).
    int good = std::min(a, b);
    // One past the maximum, so that the maximum itself can win. With bounds 10 and 40 the search
    // starts from good 10 and bad 41 and tries 25, then 33 if 25 fits or 17 if it does not.
    int bad = std::max(a, b) + 1;
    if (!fits(good)) return good;
    while (bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        if (fits(mid)) {
            good = mid;
        } else {
            bad = mid;
        }
    }
    return good;
}

void TextGenerator::Emit(const TextGenerationSettings& settings, float width, float height) {
    const std::vector<LayoutChar>& chars = layout_.chars();
    const std::vector<LayoutLine>& lines = layout_.lines();

    std::size_t kept = lines.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        kept = 0;
        while (kept < lines.size() &&
               lines[kept].offsetTop + lines[kept].height <= height + kTextFitTolerance) {
            ++kept;
        }
    }
    const float blockHeight = layout_.BlockHeight(kept);

    const float xMin = -settings.pivot.x * width;
    const float yMin = -settings.pivot.y * height;
    // Relies on the order of the TextAnchor values, rows of three starting at UpperLeft:
    // LowerCenter is 7, so column 1 and row 2.
    const int anchor = static_cast<int>(settings.textAnchor);
    const int column = anchor % 3;  // left, center, right
    const int row = anchor / 3;     // upper, middle, lower
    const float yMax = yMin + height;
    // With height 100, pivot 0.5 and a block of 24, the top is 50, 12 or -26 for upper, middle and
    // lower. In the middle row a block taller than the rectangle sticks out equally above and
    // below.
    const float blockTop = row == 0   ? yMax
                           : row == 1 ? yMax - (height - blockHeight) / 2.0f
                                      : yMin + blockHeight;

    // The lines cover the characters without gaps, so the loops below fill every entry, those of
    // truncated lines included.
    characters_.resize(chars.size());
    float boundsMin = std::numeric_limits<float>::infinity();
    float boundsMax = -std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const LayoutLine& line = lines[k];
        const bool visible = k < kept;
        const float top = blockTop - line.offsetTop;
        const float baseline = top - line.ascent;
        const float x0 = column == 0   ? xMin
                         : column == 1 ? xMin + (width - line.width) / 2.0f
                                       : xMin + width - line.width;
        float pen = 0.0f;
        for (std::size_t i = line.start; i < line.end; ++i) {
            const LayoutChar& ch = chars[i];
            characters_[i] = UICharInfo{Vector2(x0 + pen, top), ch.width};
            if (visible) {
                if (ch.kind != CharKind::Tag) ++characterCountVisible_;
                if (ch.kind == CharKind::Glyph || ch.kind == CharKind::Quad) {
                    if (ch.kind == CharKind::Quad) {
                        quads_.push_back(UIQuadInfo{static_cast<int>(i), static_cast<int>(verts_.size()),
                                                    layout_.quads()[static_cast<std::size_t>(ch.quad)]});
                    }
                    const CharacterInfo& g = ch.glyph;
                    const float x = x0 + pen;
                    verts_.push_back({Vector3(x + g.minX, baseline + g.maxY, 0.0f), ch.color, g.uvTopLeft});
                    verts_.push_back({Vector3(x + g.maxX, baseline + g.maxY, 0.0f), ch.color, g.uvTopRight});
                    verts_.push_back(
                        {Vector3(x + g.maxX, baseline + g.minY, 0.0f), ch.color, g.uvBottomRight});
                    verts_.push_back(
                        {Vector3(x + g.minX, baseline + g.minY, 0.0f), ch.color, g.uvBottomLeft});
                }
            }
            pen += ch.width;
        }
        if (visible) {
            lines_.push_back(UILineInfo{static_cast<int>(line.start), line.height, top, line.leading});
            boundsMin = std::min(boundsMin, x0);
            boundsMax = std::max(boundsMax, x0 + line.width);
        }
    }
    // With no kept line the bounds would still be infinite.
    if (settings.updateBounds && kept > 0) {
        rectExtents_ = Rect(boundsMin, blockTop - blockHeight, boundsMax - boundsMin, blockHeight);
    }
}

}  // namespace tessary
