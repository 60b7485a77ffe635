#pragma once
// UiPicture: the canvases of a world drawn into pixels by a small software rasteriser, so a headless
// run can show what its UI looks like (tessary-client --screenshot).
//
// What is drawn: every active root canvas (world-space and camera canvases first, then overlay
// canvases by sorting order), its graphics in hierarchy order, each from the mesh its last rebuild
// made (the same quads the canvas update builds: sprites with their fill types, tiles and slices,
// text glyph quads, raw images). A fragment's colour is
//   vertex colour x texture sample x canvas-renderer colour, alpha x effective CanvasGroup alpha
// blended over what is below ("over"). Textures are sampled at the vertex uvs (nearest for Point
// filtering, else bilinear; Repeat wraps, other modes clamp); a texture whose pixels were never given
// (a size-only sprite) samples as white. Text glyph quads sample their font's 8-bit glyph coverage
// (bilinear) as the alpha of the text colour; a font without glyph pixels (the test font), or a quad
// no glyph box holds, is filled with the colour. Culled graphics are skipped; a RectMask2D's clip rect cuts
// the graphics it clips; a Mask's graphic limits its subtree to the pixels it covers (stencil, nested masks
// nest), and is itself drawn only with showMaskGraphic.
//
// Pixels are in screen space: (0, 0) is the bottom-left pixel, row 0 the bottom row. The background
// is opaque black.
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace tessary {

class World;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // width * height, bottom row first

    Color32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The world's canvases at their current state, at width x height pixels (both at least 1).
Picture DrawUiPicture(World& world, int width, int height);

}  // namespace tessary
