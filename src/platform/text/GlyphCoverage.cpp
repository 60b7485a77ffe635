/*
 * Samples a glyph's coverage at an atlas uv by blending the four nearest pixels, counting those
 * outside the image as 0.
 */
#include "platform/text/GlyphCoverage.h"

#include <cmath>

namespace tessary {

float GlyphCoverage::Sample(const Vector2& uv) const {
    if (width <= 0 || height <= 0) return 0.0f;
    // Subtracting 0.5 puts pixel centres on whole numbers: with atlasX 10, texel position 10.5
    // gives fx 0, exactly column 0.
    const float fx = uv.x * static_cast<float>(atlasSize) - atlasX - 0.5f;
    const float fy = uv.y * static_cast<float>(atlasSize) - atlasY - 0.5f;
    // Must come before the casts to int, which are undefined for NaN or huge values.
    if (!std::isfinite(fx) || !std::isfinite(fy) || fx < -1.0f || fy < -1.0f || fx > width || fy > height)
        return 0.0f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto at = [&](int x, int y) -> float {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
        return static_cast<float>(pixels[static_cast<size_t>(y) * width + x]) / 255.0f;
    };
    const float bottom = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float top = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return bottom + (top - bottom) * ty;
}

}  // namespace tessary
