#pragma once
// The pixels of one rasterised glyph as 8-bit coverage (0 = empty, 255 = fully inside the outline),
// placed where the glyph's box lies in its font's atlas, so a glyph quad can be drawn by sampling
// the coverage at the quad's texture coordinates.
#include <cstdint>
#include <vector>

#include "platform/math/Vector2.h"

namespace tessary {

struct GlyphCoverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height, bottom row first
    // Atlas texel coordinates of the bottom-left corner of pixel (0, 0); one coverage pixel is one
    // atlas texel (atlasSize texels per uv unit).
    float atlasX = 0.0f;
    float atlasY = 0.0f;
    int atlasSize = 1;

    // Coverage in 0..1 at an atlas uv, bilinear between pixel centres; 0 outside the image.
    float Sample(const Vector2& uv) const;
};

}  // namespace tessary
