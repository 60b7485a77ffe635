/*
 * Rasterises UI canvases on the CPU. DrawUiPicture collects the topmost active canvases, sorts
 * them back to front and paints them into one shared Raster, so later drawing blends over earlier
 * drawing. CanvasPainter walks each canvas's object tree, projects mesh vertices to screen pixels
 * and passes triangles with a DrawState to the Raster. There is no depth test, so call order alone
 * decides what is on top. Masks work through a per-pixel stencil holding a nesting level, which
 * has to be put back after a mask's subtree and before its next sibling.
 */
#include "platform/ui/UiPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/scene/World.h"
#include "platform/text/Font.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/MaskableGraphic.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"

namespace tessary {
namespace {

// Coverage below this alpha does not write the stencil (the alpha clip of mask graphics).
constexpr float kMaskAlphaClip = 0.001f;

// A mesh vertex after projection. Colour and uv are later interpolated linearly across the screen,
// without perspective correction.
struct ScreenVertex {
    double x = 0.0, y = 0.0;
    Color color;
    Vector2 uv;
};

// How one graphic's triangles are drawn.
struct DrawState {
    const Texture2D* texture = nullptr;       // null: white
    Font* glyphFont = nullptr;                // a text's font: triangles sample its glyph coverage
    const GlyphCoverage* coverage = nullptr;  // the current triangle's glyph (null: solid)
    Color tint = Color::white();              // canvas-renderer colour, alpha times the group alpha
    bool clip = false;                        // a RectMask2D clip rect in screen pixels
    double clipMinX = 0, clipMinY = 0, clipMaxX = 0, clipMaxY = 0;
    bool stencilTest = false;  // draw only where the stencil equals stencilRef
    // The number of masks around the graphic. A mask graphic also uses it as its base and writes
    // this value plus one.
    int stencilRef = 0;
    bool writeColour = true;
    std::vector<int>* stencilWrites = nullptr;  // a mask graphic: raise the stencil where it covers
};

// Brings a texel index into 0..n-1; n must be at least 1. The second modulo handles negative
// indices: for i = -1 and n = 4, -1 % 4 is -1, adding 4 gives 3, and 3 % 4 stays 3. Without repeat
// the same index clamps to 0.
int Wrap(int i, int n, bool repeat) {
    if (repeat) return ((i % n) + n) % n;
    return std::clamp(i, 0, n - 1);
}

// Expects x and y already passed through Wrap, as nothing is checked here.
Color Texel(const Texture2D& t, int x, int y) {
    return Color(t.GetPixels32()[static_cast<size_t>(y) * t.width() + x]);
}

Color Sample(const Texture2D* texture, const Vector2& uv) {
    if (!texture || !texture->hasPixels() || texture->width() <= 0 || texture->height() <= 0)
        return Color::white();
    const int w = texture->width(), h = texture->height();
    const bool repeat = texture->wrapMode() == TextureWrapMode::Repeat;
    if (texture->filterMode() == FilterMode::Point) {
        // A uv of exactly 1 gives index w, one past the end, which Wrap turns into 0 when
        // repeating or w - 1 when clamping.
        const int x = Wrap(static_cast<int>(std::floor(uv.x * w)), w, repeat);
        const int y = Wrap(static_cast<int>(std::floor(uv.y * h)), h, repeat);
        return Texel(*texture, x, y);
    }
    // Texel centres sit at half positions, hence the shift by 0.5. With w = 4 and uv.x = 0.5, fx
    // is 1.5, so x0 is 1 and tx is 0.5: texels 1 and 2 mix equally.
    const float fx = uv.x * w - 0.5f, fy = uv.y * h - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    // Both neighbours are wrapped separately, after the fractions are taken, so a repeating
    // texture blends its last column into its first across the seam.
    const int xa = Wrap(x0, w, repeat), xb = Wrap(x0 + 1, w, repeat);
    const int ya = Wrap(y0, h, repeat), yb = Wrap(y0 + 1, h, repeat);
    const Color bottom = Color::LerpUnclamped(Texel(*texture, xa, ya), Texel(*texture, xb, ya), tx);
    const Color top = Color::LerpUnclamped(Texel(*texture, xa, yb), Texel(*texture, xb, yb), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

// The canvas pixels as floats (straight colour, alpha), so blending many layers does not round at
// every step, plus the stencil.
class Raster {
public:
    Raster(int width, int height)
        : width_(width),
          height_(height),
          colour_(static_cast<size_t>(width) * height, Color(0, 0, 0, 1)),
          stencil_(static_cast<size_t>(width) * height, 0) {}

    // Fills one triangle, testing pixel centres against its three edges. The vertices are taken by
    // value because the winding may be swapped.
    void Triangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, const DrawState& state) {
        auto edge = [](const ScreenVertex& p, const ScreenVertex& q, double x, double y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        double area = edge(a, b, c.x, c.y);
        // The area divides the weights below, so a degenerate triangle must leave here, as must
        // one whose area is not finite.
        if (area == 0.0 || !std::isfinite(area)) return;
        // After the swap the inside of the triangle is where all three edge values are
        // non-negative, so mirrored or flipped quads draw too. Colour and uv move with their
        // vertex.
        if (area < 0) {
            std::swap(b, c);
            area = -area;
        }
        // A pixel centre exactly on an edge belongs to one of the two triangles sharing it, so the
        // diagonal of a quad is not blended twice.
        auto owns = [](const ScreenVertex& p, const ScreenVertex& q) {
            // Two neighbours with the same winding run along their shared edge in opposite
            // directions, so exactly one passes. An edge from (0,0) to (4,4) has dy = 4 and is
            // owned; the neighbour sees it with dy = -4 and does not own it.
            const double dx = q.x - p.x, dy = q.y - p.y;
            return dy > 0 || (dy == 0 && dx < 0);
        };
        const bool ownAB = owns(a, b), ownBC = owns(b, c), ownCA = owns(c, a);
        double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
        if (state.clip) {
            minX = std::max(minX, state.clipMinX);
            minY = std::max(minY, state.clipMinY);
            maxX = std::min(maxX, state.clipMaxX);
            maxY = std::min(maxY, state.clipMaxY);
        }
        // Bounds are shifted by half a pixel because centres lie at x + 0.5, then limited to the
        // picture so the indices stay valid. They may include a pixel too many, which the edge
        // tests reject.
        const int x0 = std::max(0, static_cast<int>(std::floor(minX - 0.5)));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(maxX - 0.5)));
        const int y0 = std::max(0, static_cast<int>(std::floor(minY - 0.5)));
        const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(maxY - 0.5)));
        for (int y = y0; y <= y1; ++y) {
            const double py = y + 0.5;
            // The clip range is half open: a centre on the minimum is kept and one on the maximum
            // is dropped, so two rects that touch never both claim a pixel.
            if (state.clip && (py < state.clipMinY || py >= state.clipMaxY)) continue;
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5;
                if (state.clip && (px < state.clipMinX || px >= state.clipMaxX)) continue;
                const double eBC = edge(b, c, px, py), eCA = edge(c, a, px, py), eAB = edge(a, b, px, py);
                if (eBC < 0 || eCA < 0 || eAB < 0) continue;
                if ((eBC == 0 && !ownBC) || (eCA == 0 && !ownCA) || (eAB == 0 && !ownAB)) continue;
                const size_t i = static_cast<size_t>(y) * width_ + x;
                if (state.stencilTest && stencil_[i] != state.stencilRef) continue;
                // Each vertex's weight is the edge value opposite it divided by the area. The
                // three sum to 1, so the third comes by subtraction.
                const float la = static_cast<float>(eBC / area), lb = static_cast<float>(eCA / area);
                const float lc = 1.0f - la - lb;
                const Color vertex(a.color.r * la + b.color.r * lb + c.color.r * lc,
                                   a.color.g * la + b.color.g * lb + c.color.g * lc,
                                   a.color.b * la + b.color.b * lb + c.color.b * lc,
                                   a.color.a * la + b.color.a * lb + c.color.a * lc);
                const Vector2 uv(a.uv.x * la + b.uv.x * lb + c.uv.x * lc,
                                 a.uv.y * la + b.uv.y * lb + c.uv.y * lc);
                const Color texel =
                    state.coverage ? Color(1, 1, 1, state.coverage->Sample(uv)) : Sample(state.texture, uv);
                // The tint's alpha is left out here and applied only when blending, so a faded
                // mask still shapes its children. With src.a = 0.5 and tint.a = 0 the stencil is
                // raised though no colour appears.
                const Color src(vertex.r * texel.r * state.tint.r, vertex.g * texel.g * state.tint.g,
                                vertex.b * texel.b * state.tint.b, vertex.a * texel.a);
                // This does not depend on writeColour, so a hidden mask graphic still masks. For a
                // stencil-tested mask, a raised pixel no longer equals stencilRef, so a later
                // triangle of the same mesh skips it.
                if (state.stencilWrites && src.a > kMaskAlphaClip) {
                    stencil_[i] = state.stencilRef + 1;
                    state.stencilWrites->push_back(static_cast<int>(i));
                }
                if (state.writeColour) Blend(colour_[i], src, std::clamp(src.a * state.tint.a, 0.0f, 1.0f));
            }
        }
    }

    // Undoes a mask's stencil writes once its subtree is drawn.
    void Restore(const std::vector<int>& writes, int level) {
        // Assigns the level instead of subtracting one, so a pixel recorded twice still ends up
        // right.
        for (int i : writes) stencil_[static_cast<size_t>(i)] = level;
    }

    Picture ToPicture() const {
        Picture picture{width_, height_, {}};
        picture.pixels.reserve(colour_.size());
        // The conversion to Color32 happens once, after all blending.
        for (const Color& c : colour_) picture.pixels.emplace_back(c);
        return picture;
    }

private:
    static void Blend(Color& dst, const Color& src, float alpha) {
        if (alpha <= 0.0f) return;
        // Colours are stored unmultiplied, so the mix is weighted by alpha and divided by the
        // resulting alpha. Red at alpha 0.5 over opaque black gives outA = 1 and r = 0.5.
        const float outA = alpha + dst.a * (1.0f - alpha);
        auto mix = [&](float s, float d) {
            return outA > 0 ? std::clamp((s * alpha + d * dst.a * (1.0f - alpha)) / outA, 0.0f, 1.0f) : 0.0f;
        };
        dst = Color(mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA);
    }

    int width_, height_;
    std::vector<Color> colour_;
    std::vector<int> stencil_;
};

// Paints canvases one after another into the same raster. Paint sets the camera and root transform
// that Screen and ClipTo read, so it is the only entry point.
class CanvasPainter {
public:
    explicit CanvasPainter(Raster& raster) : raster_(raster) {}

    void Paint(const Canvas& root) {
        const Canvas* r = root.rootCanvas();
        // Overlay canvases project with a null camera. A camera canvas without a camera is still
        // painted that way; only a world-space one is skipped.
        camera_ = r && r->renderMode() != RenderMode::ScreenSpaceOverlay ? r->worldCamera() : nullptr;
        if (r && r->renderMode() == RenderMode::WorldSpace && !camera_) return;  // nothing looks at it
        rootTransform_ = root.transform();
        Object(*root.sceneObject(), 0);
    }

private:
    Vector2 Screen(const Transform& t, const Vector3& local) const {
        return RectTransformUtility::WorldToScreenPoint(camera_, t.TransformPoint(local));
    }

    // Draws the object's own graphics in component order and then its children, so children land
    // on top. The level counts the masks above this object.
    void Object(SceneObject& object, int level) {
        if (!object.activeInHierarchy()) return;
        std::vector<int> writes;
        bool masking = false;
        const Mask* mask = object.GetComponent<Mask>();
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            auto* graphic = dynamic_cast<Graphic*>(object.GetComponentAtIndex(i));
            if (!graphic || !graphic->IsActive() || graphic->cull()) continue;
            const bool isMask = mask && mask->MaskEnabled() && mask->graphic() == graphic;
            Draw(*graphic, level, isMask ? &writes : nullptr, !isMask || mask->showMaskGraphic());
            // Set only when the mask's own graphic gets as far as Draw. If that graphic is
            // inactive or culled, the children stay at the current level and are not masked by it.
            masking = masking || isMask;
        }
        Transform* t = object.transform();
        for (int i = 0; i < t->childCount(); ++i) {
            if (SceneObject* child = t->GetChild(i)->sceneObject())
                Object(*child, masking ? level + 1 : level);
        }
        // Must follow the children, which test against the raised pixels, and come before the next
        // sibling, which is drawn at the lower level.
        if (masking) raster_.Restore(writes, level);
    }

    void Draw(const Graphic& graphic, int level, std::vector<int>* stencilWrites, bool writeColour) {
        const std::vector<UIVertex>& vertices = graphic.mesh().vertices();
        const std::vector<int>& indices = graphic.mesh().indices();
        if (vertices.empty() || indices.size() < 3) return;
        DrawState state;
        // Glyph quads sample their font's glyph coverage; a font without glyph pixels leaves them
        // filled with their colour.
        if (const auto* text = dynamic_cast<const Text*>(&graphic)) {
            // The texture stays null for text. When a triangle has no glyph coverage, Sample
            // therefore returns white and the triangle is filled with its colour.
            state.glyphFont = text->font().get();
        } else {
            // holder_ keeps the texture alive while the state uses a raw pointer to it; it is
            // released at the end of Draw. A texture that is not a Texture2D becomes null and
            // samples as white.
            holder_ = graphic.mainTexture();
            state.texture = dynamic_cast<const Texture2D*>(holder_.get());
        }
        state.tint = graphic.canvasRendererColor();
        state.tint.a *= CanvasGroup::GetEffectiveAlpha(graphic.transform());
        state.writeColour = writeColour;
        state.stencilWrites = stencilWrites;
        state.stencilRef = level;
        if (const auto* maskable = dynamic_cast<const MaskableGraphic*>(&graphic)) {
            // Other graphics, and those with maskable off, ignore the stencil. The clip rect
            // applies independently of that flag.
            state.stencilTest = maskable->maskable();
            if (maskable->hasClipRect()) ClipTo(maskable->clipRect(), state);
        }
        const Transform& t = *graphic.transform();
        // The buffer is a member so its capacity is reused from graphic to graphic.
        scratch_.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vector2 p = Screen(t, vertices[i].position);
            scratch_[i] = ScreenVertex{p.x, p.y, vertices[i].color, vertices[i].uv0};
        }
        // Indices left over after the last full triple are ignored. Each index must name an
        // existing vertex, as there is no check here.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const ScreenVertex& a = scratch_[static_cast<size_t>(indices[i])];
            const ScreenVertex& b = scratch_[static_cast<size_t>(indices[i + 1])];
            const ScreenVertex& c = scratch_[static_cast<size_t>(indices[i + 2])];
            // A glyph triangle lies inside its glyph's atlas box, and so does its centre.
            if (state.glyphFont)
                state.coverage = state.glyphFont->GetGlyphCoverageAt(
                    Vector2((a.uv.x + b.uv.x + c.uv.x) / 3.0f, (a.uv.y + b.uv.y + c.uv.y) / 3.0f));
            raster_.Triangle(a, b, c, state);
        }
        holder_.reset();
    }

    // The clip rect is in the root canvas's space: its screen bounds.
    void ClipTo(const Rect& rect, DrawState& state) const {
        state.clip = true;
        // Starts inverted so that the first corner replaces all four bounds. All corners are
        // needed because the canvas may be rotated or flipped on screen; the result is an upright
        // box, larger than the rect itself when rotated.
        state.clipMinX = state.clipMinY = 1e300;
        state.clipMaxX = state.clipMaxY = -1e300;
        for (const Vector2& corner : {Vector2(rect.xMin(), rect.yMin()), Vector2(rect.xMax(), rect.yMin()),
                                      Vector2(rect.xMin(), rect.yMax()), Vector2(rect.xMax(), rect.yMax())}) {
            const Vector2 p = Screen(*rootTransform_, Vector3(corner.x, corner.y, 0.0f));
            state.clipMinX = std::min<double>(state.clipMinX, p.x);
            state.clipMinY = std::min<double>(state.clipMinY, p.y);
            state.clipMaxX = std::max<double>(state.clipMaxX, p.x);
            state.clipMaxY = std::max<double>(state.clipMaxY, p.y);
        }
    }

    Raster& raster_;
    const Camera* camera_ = nullptr;
    const Transform* rootTransform_ = nullptr;
    std::shared_ptr<Texture> holder_;
    std::vector<ScreenVertex> scratch_;
};

// Stops at the first active canvas on each branch. Nested canvases are reached by the painter's
// own walk, so adding them here would draw them twice. Below a disabled canvas the search goes on.
void CollectCanvases(SceneObject& object, std::vector<Canvas*>& out) {
    if (!object.activeInHierarchy()) return;
    if (Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) {
        out.push_back(canvas);
        return;
    }
    Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        if (SceneObject* child = t->GetChild(i)->sceneObject()) CollectCanvases(*child, out);
    }
}

}  // namespace

Picture DrawUiPicture(World& world, int width, int height) {
    // A zero or negative size becomes 1, so the raster has at least one pixel.
    Raster raster(std::max(1, width), std::max(1, height));
    std::vector<Canvas*> canvases;
    for (SceneObject* root : world.rootObjects()) {
        if (root) CollectCanvases(*root, canvases);
    }
    // Overlay canvases are drawn over everything else; within a kind, by sorting order.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* x, const Canvas* y) {
        const bool ox = x->renderMode() == RenderMode::ScreenSpaceOverlay;
        const bool oy = y->renderMode() == RenderMode::ScreenSpaceOverlay;
        // When only one is an overlay, x comes first exactly if y is the overlay. Canvases with
        // equal sorting order keep the order in which they were collected, thanks to the stable
        // sort.
        if (ox != oy) return oy;
        return x->sortingOrder() < y->sortingOrder();
    });
    CanvasPainter painter(raster);
    for (const Canvas* canvas : canvases) painter.Paint(*canvas);
    return raster.ToPicture();
}

}  // namespace tessary
