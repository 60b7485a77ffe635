#include "platform/ui/Image.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {
namespace {

// Outer and inner texture rectangles of a sprite as (xMin, yMin, xMax, yMax) in uv space.
Vector4 OuterUV(const Sprite& s) {
    const Texture2D* t = s.texture();
    if (!t || t->width() == 0 || t->height() == 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    const Rect& r = s.rect();
    return {r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h};
}

Vector4 InnerUV(const Sprite& s) {
    const Rect& r = s.rect();
    const Vector4& b = s.border();
    const Texture2D* t = s.texture();
    if (!t || t->width() == 0 || t->height() == 0) {
        if (r.width == 0 || r.height == 0) return {0, 0, 1, 1};
        return {b.x / r.width, b.y / r.height, 1.0f - b.z / r.width, 1.0f - b.w / r.height};
    }
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    return {(r.x + b.x) / w, (r.y + b.y) / h, (r.x + r.width - b.z) / w, (r.y + r.height - b.w) / h};
}

Vector2 BorderMinSize(const Sprite& s) { return {s.border().x + s.border().z, s.border().y + s.border().w}; }

void AddQuad(VertexHelper& vh, const Vector2& posMin, const Vector2& posMax, const Color& color,
             const Vector2& uvMin, const Vector2& uvMax) {
    const int start = vh.currentVertCount();
    vh.AddVert(Vector3(posMin.x, posMin.y, 0.0f), color, Vector2(uvMin.x, uvMin.y));
    vh.AddVert(Vector3(posMin.x, posMax.y, 0.0f), color, Vector2(uvMin.x, uvMax.y));
    vh.AddVert(Vector3(posMax.x, posMax.y, 0.0f), color, Vector2(uvMax.x, uvMax.y));
    vh.AddVert(Vector3(posMax.x, posMin.y, 0.0f), color, Vector2(uvMax.x, uvMin.y));
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

void AddQuad(VertexHelper& vh, const std::array<Vector2, 4>& positions, const Color& color,
             const std::array<Vector2, 4>& uvs) {
    const int start = vh.currentVertCount();
    for (std::size_t i = 0; i < 4; ++i)
        vh.AddVert(Vector3(positions[i].x, positions[i].y, 0.0f), color, uvs[i]);
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Cuts one corner quad of a radial fill. `corner` is the quad corner the sweep turns around.
void RadialCut(std::array<Vector2, 4>& xy, float cos, float sin, bool invert, int corner) {
    const std::size_t i0 = static_cast<std::size_t>(corner);
    const std::size_t i1 = static_cast<std::size_t>((corner + 1) % 4);
    const std::size_t i2 = static_cast<std::size_t>((corner + 2) % 4);
    const std::size_t i3 = static_cast<std::size_t>((corner + 3) % 4);
    if ((corner & 1) == 1) {
        if (sin > cos) {
            cos /= sin;
            sin = 1.0f;
            if (invert) {
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i2].x = xy[i1].x;
            }
        } else if (cos > sin) {
            sin /= cos;
            cos = 1.0f;
            if (!invert) {
                xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i3].y = xy[i2].y;
            }
        } else {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (!invert) {
            xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        } else {
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        }
    } else {
        if (cos > sin) {
            sin /= cos;
            cos = 1.0f;
            if (!invert) {
                xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i2].y = xy[i1].y;
            }
        } else if (sin > cos) {
            cos /= sin;
            sin = 1.0f;
            if (invert) {
                xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i3].x = xy[i2].x;
            }
        } else {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (invert) {
            xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        } else {
            xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        }
    }
}

bool RadialCut(std::array<Vector2, 4>& xy, std::array<Vector2, 4>& uv, float fill, bool invert, int corner) {
    if (fill < 0.001f) return false;
    if ((corner & 1) == 1) invert = !invert;
    if (!invert && fill > 0.999f) return true;
    float angle = Mathf::Clamp01(fill);
    if (invert) angle = 1.0f - angle;
    angle *= 90.0f * Mathf::Deg2Rad;
    const float cos = std::cos(angle);
    const float sin = std::sin(angle);
    RadialCut(xy, cos, sin, invert, corner);
    RadialCut(uv, cos, sin, invert, corner);
    return true;
}

}  // namespace

// ---- settings

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite_ == sprite) return;
    sprite_ = std::move(sprite);
    SetAllDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> sprite) {
    if (overrideSprite_ == sprite) return;
    overrideSprite_ = std::move(sprite);
    SetAllDirty();
}

void Image::SetType(ImageType type) {
    if (type_ == type) return;
    type_ = type;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool value) {
    if (preserveAspect_ == value) return;
    preserveAspect_ = value;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool value) {
    if (fillCenter_ == value) return;
    fillCenter_ = value;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    if (fillMethod_ == method) return;
    fillMethod_ = method;
    fillOrigin_ = 0;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    const float clamped = Mathf::Clamp01(amount);
    if (fillAmount_ == clamped) return;
    fillAmount_ = clamped;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool value) {
    if (fillClockwise_ == value) return;
    fillClockwise_ = value;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
    if (fillOrigin_ == origin) return;
    fillOrigin_ = origin;
    SetVerticesDirty();
}

void Image::SetPixelsPerUnitMultiplier(float value) {
    pixelsPerUnitMultiplier_ = Mathf::Max(0.01f, value);
    SetVerticesDirty();
}

// ---- sizes

bool Image::hasBorder() const {
    const Sprite* s = activeSprite().get();
    return s && s->border().sqrMagnitude() > 0.0f;
}

float Image::pixelsPerUnit() const {
    const float spritePixelsPerUnit = activeSprite() ? activeSprite()->pixelsPerUnit() : 100.0f;
    const Canvas* c = canvas();
    const float referencePixelsPerUnit = c ? c->referencePixelsPerUnit() : 100.0f;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

std::shared_ptr<Texture> Image::mainTexture() const {
    if (const Sprite* s = activeSprite().get(); s && s->sharedTexture()) return s->sharedTexture();
    return Graphic::mainTexture();
}

float Image::preferredWidth() const {
    const Sprite* s = activeSprite().get();
    if (!s) return 0.0f;
    if (type_ == ImageType::Sliced || type_ == ImageType::Tiled) return BorderMinSize(*s).x / pixelsPerUnit();
    return s->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    const Sprite* s = activeSprite().get();
    if (!s) return 0.0f;
    if (type_ == ImageType::Sliced || type_ == ImageType::Tiled) return BorderMinSize(*s).y / pixelsPerUnit();
    return s->rect().height / pixelsPerUnit();
}

void Image::SetNativeSize() {
    const Sprite* s = activeSprite().get();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    const float w = s->rect().width / pixelsPerUnit();
    const float h = s->rect().height / pixelsPerUnit();
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({w, h});
    SetAllDirty();
}

// ---- mesh

void Image::PreserveSpriteAspectRatio(Rect& rect, const Vector2& spriteSize) const {
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = rect.width / rect.height;
    const Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2(0.5f, 0.5f);
    if (spriteRatio > rectRatio) {
        const float oldHeight = rect.height;
        rect.height = rect.width * (1.0f / spriteRatio);
        rect.y += (oldHeight - rect.height) * pivot.y;
    } else {
        const float oldWidth = rect.width;
        rect.width = rect.height * spriteRatio;
        rect.x += (oldWidth - rect.width) * pivot.x;
    }
}

Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect) const {
    const Sprite* s = activeSprite().get();
    const Vector2 size = s ? s->rect().size() : Vector2::zero();
    Rect r = GetPixelAdjustedRect();
    if (shouldPreserveAspect && size.sqrMagnitude() > 0.0f) PreserveSpriteAspectRatio(r, size);
    // Sprites carry no transparent padding here, so the drawing covers the whole (adjusted) rect.
    return {r.xMin(), r.yMin(), r.xMax(), r.yMax()};
}

Vector4 Image::GetAdjustedBorders(Vector4 border, const Rect& adjustedRect) const {
    const Rect original = rectTransform() ? rectTransform()->rect() : adjustedRect;
    for (int axis = 0; axis <= 1; ++axis) {
        const float originalSize = axis == 0 ? original.width : original.height;
        const float adjustedSize = axis == 0 ? adjustedRect.width : adjustedRect.height;
        // The pixel-adjusted rect may be slightly larger: scale the borders along to avoid gaps.
        if (originalSize != 0.0f) {
            const float ratio = adjustedSize / originalSize;
            border[axis] *= ratio;
            border[axis + 2] *= ratio;
        }
        // Borders that do not fit shrink together so they never overlap.
        const float combined = border[axis] + border[axis + 2];
        if (adjustedSize < combined && combined != 0.0f) {
            const float ratio = adjustedSize / combined;
            border[axis] *= ratio;
            border[axis + 2] *= ratio;
        }
    }
    return border;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    if (!activeSprite()) {
        Graphic::OnPopulateMesh(vh);
        return;
    }
    switch (type_) {
        case ImageType::Simple:
            GenerateSimpleSprite(vh, preserveAspect_);
            break;
        case ImageType::Sliced:
            GenerateSlicedSprite(vh);
            break;
        case ImageType::Tiled:
            GenerateTiledSprite(vh);
            break;
        case ImageType::Filled:
            GenerateFilledSprite(vh, preserveAspect_);
            break;
    }
}

void Image::GenerateSimpleSprite(VertexHelper& vh, bool preserveAspect) const {
    const Vector4 v = GetDrawingDimensions(preserveAspect);
    const Vector4 uv = OuterUV(*activeSprite());
    vh.Clear();
    AddQuad(vh, {v.x, v.y}, {v.z, v.w}, color_, {uv.x, uv.y}, {uv.z, uv.w});
}

void Image::GenerateSlicedSprite(VertexHelper& vh) const {
    if (!hasBorder()) {
        GenerateSimpleSprite(vh, false);
        return;
    }
    const Sprite& s = *activeSprite();
    const Vector4 outer = OuterUV(s);
    const Vector4 inner = InnerUV(s);
    const Rect rect = GetPixelAdjustedRect();
    const Vector4 border = GetAdjustedBorders(s.border() / multipliedPixelsPerUnit(), rect);
    Vector2 verts[4] = {{0, 0},
                        {border.x, border.y},
                        {rect.width - border.z, rect.height - border.w},
                        {rect.width, rect.height}};
    for (Vector2& p : verts) p += rect.position();
    const Vector2 uvs[4] = {{outer.x, outer.y}, {inner.x, inner.y}, {inner.z, inner.w}, {outer.z, outer.w}};
    vh.Clear();
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            if (!fillCenter_ && x == 1 && y == 1) continue;
            AddQuad(vh, {verts[x].x, verts[y].y}, {verts[x + 1].x, verts[y + 1].y}, color_,
                    {uvs[x].x, uvs[y].y}, {uvs[x + 1].x, uvs[y + 1].y});
        }
    }
}

void Image::GenerateTiledSprite(VertexHelper& vh) const {
    const Sprite& s = *activeSprite();
    const Vector4 outer = OuterUV(s);
    const Vector4 inner = InnerUV(s);
    Vector4 border = s.border();
    const Vector2 spriteSize = s.rect().size();
    const Rect rect = GetPixelAdjustedRect();
    const float ppu = multipliedPixelsPerUnit();
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    border = GetAdjustedBorders(border / ppu, rect);
    const Vector2 uvMin(inner.x, inner.y);
    const Vector2 uvMax(inner.z, inner.w);
    const float xMin = border.x;
    const float xMax = rect.width - border.z;
    const float yMin = border.y;
    const float yMax = rect.height - border.w;
    vh.Clear();
    if (tileWidth <= 0.0f) tileWidth = xMax - xMin;
    if (tileHeight <= 0.0f) tileHeight = yMax - yMin;
    const Vector2 origin = rect.position();

    const Texture2D* texture = s.texture();
    const bool repeatTexture = texture && texture->wrapMode() == TextureWrapMode::Repeat;
    if (!hasBorder() && repeatTexture) {
        // The texture repeats by itself: one quad whose uv span the tiles.
        const Vector2 uvScale((xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight);
        if (fillCenter_)
            AddQuad(vh, Vector2(xMin, yMin) + origin, Vector2(xMax, yMax) + origin, color_,
                    Vector2::Scale(uvMin, uvScale), Vector2::Scale(uvMax, uvScale));
        return;
    }

    // Quads per tile; keep the mesh within the vertex budget by growing the tiles.
    long long tilesW = 0, tilesH = 0;
    if (fillCenter_ || hasBorder()) {
        tilesW = static_cast<long long>(std::ceil((xMax - xMin) / tileWidth));
        tilesH = static_cast<long long>(std::ceil((yMax - yMin) / tileHeight));
        const double vertices =
            fillCenter_ ? (hasBorder() ? (tilesW + 2.0) * (tilesH + 2.0) * 4.0 : tilesW * tilesH * 4.0)
                        : (tilesH + tilesW + 2.0) * 2.0 * 4.0;
        if (vertices > 65000.0) {
            Log::Error(
                Format("Too many sprite tiles on Image \"{0}\". The tile size will be increased.", name()));
            const double maxTiles = 65000.0 / 4.0;
            const double ratio = hasBorder() ? (tilesW + 2.0) / (tilesH + 2.0)
                                             : static_cast<double>(tilesW) / static_cast<double>(tilesH);
            double targetW = std::sqrt(maxTiles / ratio);
            double targetH = targetW * ratio;
            if (hasBorder()) {
                targetW -= 2;
                targetH -= 2;
            }
            tilesW = static_cast<long long>(std::floor(targetW));
            tilesH = static_cast<long long>(std::floor(targetH));
            tileWidth = (xMax - xMin) / static_cast<float>(tilesW);
            tileHeight = (yMax - yMin) / static_cast<float>(tilesH);
        }
    }
    Vector2 clipped = uvMax;
    if (fillCenter_) {
        for (long long j = 0; j < tilesH; ++j) {
            const float y1 = yMin + static_cast<float>(j) * tileHeight;
            float y2 = yMin + static_cast<float>(j + 1) * tileHeight;
            if (y2 > yMax) {
                clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            clipped.x = uvMax.x;
            for (long long i = 0; i < tilesW; ++i) {
                const float x1 = xMin + static_cast<float>(i) * tileWidth;
                float x2 = xMin + static_cast<float>(i + 1) * tileWidth;
                if (x2 > xMax) {
                    clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                AddQuad(vh, Vector2(x1, y1) + origin, Vector2(x2, y2) + origin, color_, uvMin, clipped);
            }
        }
    }
    if (!hasBorder()) return;
    clipped = uvMax;
    for (long long j = 0; j < tilesH; ++j) {
        const float y1 = yMin + static_cast<float>(j) * tileHeight;
        float y2 = yMin + static_cast<float>(j + 1) * tileHeight;
        if (y2 > yMax) {
            clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
            y2 = yMax;
        }
        AddQuad(vh, Vector2(0, y1) + origin, Vector2(xMin, y2) + origin, color_, {outer.x, uvMin.y},
                {uvMin.x, clipped.y});
        AddQuad(vh, Vector2(xMax, y1) + origin, Vector2(rect.width, y2) + origin, color_, {uvMax.x, uvMin.y},
                {outer.z, clipped.y});
    }
    clipped = uvMax;
    for (long long i = 0; i < tilesW; ++i) {
        const float x1 = xMin + static_cast<float>(i) * tileWidth;
        float x2 = xMin + static_cast<float>(i + 1) * tileWidth;
        if (x2 > xMax) {
            clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
            x2 = xMax;
        }
        AddQuad(vh, Vector2(x1, 0) + origin, Vector2(x2, yMin) + origin, color_, {uvMin.x, outer.y},
                {clipped.x, uvMin.y});
        AddQuad(vh, Vector2(x1, yMax) + origin, Vector2(x2, rect.height) + origin, color_, {uvMin.x, uvMax.y},
                {clipped.x, outer.w});
    }
    AddQuad(vh, Vector2(0, 0) + origin, Vector2(xMin, yMin) + origin, color_, {outer.x, outer.y},
            {uvMin.x, uvMin.y});
    AddQuad(vh, Vector2(xMax, 0) + origin, Vector2(rect.width, yMin) + origin, color_, {uvMax.x, outer.y},
            {outer.z, uvMin.y});
    AddQuad(vh, Vector2(0, yMax) + origin, Vector2(xMin, rect.height) + origin, color_, {outer.x, uvMax.y},
            {uvMin.x, outer.w});
    AddQuad(vh, Vector2(xMax, yMax) + origin, Vector2(rect.width, rect.height) + origin, color_,
            {uvMax.x, uvMax.y}, {outer.z, outer.w});
}

void Image::GenerateFilledSprite(VertexHelper& vh, bool preserveAspect) const {
    vh.Clear();
    if (fillAmount_ < 0.001f) return;
    Vector4 v = GetDrawingDimensions(preserveAspect);
    const Vector4 outer = OuterUV(*activeSprite());
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;
    if (fillMethod_ == FillMethod::Horizontal) {
        const float fill = (tx1 - tx0) * fillAmount_;
        if (fillOrigin_ == 1) {
            v.x = v.z - (v.z - v.x) * fillAmount_;
            tx0 = tx1 - fill;
        } else {
            v.z = v.x + (v.z - v.x) * fillAmount_;
            tx1 = tx0 + fill;
        }
    } else if (fillMethod_ == FillMethod::Vertical) {
        const float fill = (ty1 - ty0) * fillAmount_;
        if (fillOrigin_ == 1) {
            v.y = v.w - (v.w - v.y) * fillAmount_;
            ty0 = ty1 - fill;
        } else {
            v.w = v.y + (v.w - v.y) * fillAmount_;
            ty1 = ty0 + fill;
        }
    }
    std::array<Vector2, 4> xy = {Vector2(v.x, v.y), Vector2(v.x, v.w), Vector2(v.z, v.w), Vector2(v.z, v.y)};
    std::array<Vector2, 4> uv = {Vector2(tx0, ty0), Vector2(tx0, ty1), Vector2(tx1, ty1), Vector2(tx1, ty0)};
    const bool radial = fillMethod_ != FillMethod::Horizontal && fillMethod_ != FillMethod::Vertical;
    if (fillAmount_ >= 1.0f || !radial) {
        AddQuad(vh, xy, color_, uv);
        return;
    }
    // Sets the quad to the part (fx0..fx1, fy0..fy1) of the drawing and uv rectangles.
    auto part = [&](float fx0, float fx1, float fy0, float fy1) {
        xy[0].x = Mathf::Lerp(v.x, v.z, fx0);
        xy[1].x = xy[0].x;
        xy[2].x = Mathf::Lerp(v.x, v.z, fx1);
        xy[3].x = xy[2].x;
        xy[0].y = Mathf::Lerp(v.y, v.w, fy0);
        xy[1].y = Mathf::Lerp(v.y, v.w, fy1);
        xy[2].y = xy[1].y;
        xy[3].y = xy[0].y;
        uv[0].x = Mathf::Lerp(tx0, tx1, fx0);
        uv[1].x = uv[0].x;
        uv[2].x = Mathf::Lerp(tx0, tx1, fx1);
        uv[3].x = uv[2].x;
        uv[0].y = Mathf::Lerp(ty0, ty1, fy0);
        uv[1].y = Mathf::Lerp(ty0, ty1, fy1);
        uv[2].y = uv[1].y;
        uv[3].y = uv[0].y;
    };
    if (fillMethod_ == FillMethod::Radial90) {
        if (RadialCut(xy, uv, fillAmount_, fillClockwise_, fillOrigin_)) AddQuad(vh, xy, color_, uv);
    } else if (fillMethod_ == FillMethod::Radial180) {
        for (int side = 0; side < 2; ++side) {
            float fx0 = 0, fx1 = 1, fy0 = 0, fy1 = 1;
            const int even = fillOrigin_ > 1 ? 1 : 0;
            if (fillOrigin_ == 0 || fillOrigin_ == 2) {
                fy0 = 0.0f;
                fy1 = 1.0f;
                fx0 = side == even ? 0.0f : 0.5f;
                fx1 = side == even ? 0.5f : 1.0f;
            } else {
                fx0 = 0.0f;
                fx1 = 1.0f;
                fy0 = side == even ? 0.5f : 0.0f;
                fy1 = side == even ? 1.0f : 0.5f;
            }
            part(fx0, fx1, fy0, fy1);
            const float value = fillClockwise_ ? fillAmount_ * 2.0f - static_cast<float>(side)
                                               : fillAmount_ * 2.0f - static_cast<float>(1 - side);
            if (RadialCut(xy, uv, Mathf::Clamp01(value), fillClockwise_, (side + fillOrigin_ + 3) % 4))
                AddQuad(vh, xy, color_, uv);
        }
    } else {
        for (int corner = 0; corner < 4; ++corner) {
            const float fx0 = corner < 2 ? 0.0f : 0.5f;
            const float fx1 = corner < 2 ? 0.5f : 1.0f;
            const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
            const float fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
            part(fx0, fx1, fy0, fy1);
            const float value = fillClockwise_
                                    ? fillAmount_ * 4.0f - static_cast<float>((corner + fillOrigin_) % 4)
                                    : fillAmount_ * 4.0f - static_cast<float>(3 - (corner + fillOrigin_) % 4);
            if (RadialCut(xy, uv, Mathf::Clamp01(value), fillClockwise_, (corner + 2) % 4))
                AddQuad(vh, xy, color_, uv);
        }
    }
}

// ---- raycasts

bool Image::IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const {
    if (alphaHitTestMinimumThreshold_ <= 0.0f) return true;
    if (alphaHitTestMinimumThreshold_ > 1.0f) return false;
    const Sprite* s = activeSprite().get();
    const RectTransform* rt = rectTransform();
    if (!s || !rt) return true;
    const Texture2D* texture = s->texture();
    if (!texture || !texture->hasPixels()) {
        if (!reportedNoPixels_)
            Log::Error(Format("Image '{0}': alpha hit testing needs a sprite texture with pixels", name()));
        reportedNoPixels_ = true;
        return true;
    }
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, eventCamera, local))
        return false;
    Rect r = GetPixelAdjustedRect();
    if (preserveAspect_) PreserveSpriteAspectRatio(r, s->rect().size());
    const Vector2 fromCorner(local.x - r.x, local.y - r.y);
    const Rect& sr = s->rect();
    const float u = r.width != 0.0f ? fromCorner.x / r.width : 0.0f;
    const float v = r.height != 0.0f ? fromCorner.y / r.height : 0.0f;
    const int px = Mathf::FloorToInt(sr.x + u * sr.width);
    const int py = Mathf::FloorToInt(sr.y + v * sr.height);
    return static_cast<float>(texture->GetPixel32(px, py).a) / 255.0f >= alphaHitTestMinimumThreshold_;
}

// ---- reflection
void Image::Reflect(ClassBuilder<Image>& c) {
    using ui_detail::kSetting;
    c.Doc("Draws a sprite: simple, sliced, tiled or filled.");
    c.Enum<ImageType>("Type")
        .Value("Simple", ImageType::Simple)
        .Value("Sliced", ImageType::Sliced)
        .Value("Tiled", ImageType::Tiled)
        .Value("Filled", ImageType::Filled);
    c.Enum<FillMethod>("FillMethod")
        .Value("Horizontal", FillMethod::Horizontal)
        .Value("Vertical", FillMethod::Vertical)
        .Value("Radial90", FillMethod::Radial90)
        .Value("Radial180", FillMethod::Radial180)
        .Value("Radial360", FillMethod::Radial360);
    c.Property("sprite", &Image::sprite, &Image::SetSprite).Usage(kSetting);
    // Reads the sprite while no override is set: copies take the stored override.
    c.Property("overrideSprite", &Image::overrideSprite, &Image::SetOverrideSprite);
    c.Field("overrideSprite_", &Image::overrideSprite_, kUsageClone);
    c.Property("type", &Image::type, &Image::SetType).Usage(kSetting);
    c.Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect).Usage(kSetting);
    c.Property("fillCenter", &Image::fillCenter, &Image::SetFillCenter).Usage(kSetting);
    c.Property("fillMethod", &Image::fillMethod, &Image::SetFillMethod).Usage(kSetting);
    c.Property("fillOrigin", &Image::fillOrigin, &Image::SetFillOrigin).Usage(kSetting);
    c.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount).Usage(kSetting);
    c.Property("fillClockwise", &Image::fillClockwise, &Image::SetFillClockwise).Usage(kSetting);
    c.Property("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier, &Image::SetPixelsPerUnitMultiplier)
        .Usage(kSetting);
    c.Property("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold,
               &Image::SetAlphaHitTestMinimumThreshold)
        .Usage(kSetting);
    c.Property("hasBorder", &Image::hasBorder);
    c.Property("pixelsPerUnit", &Image::pixelsPerUnit);
    c.Property("preferredWidth", &Image::preferredWidth);
    c.Property("preferredHeight", &Image::preferredHeight);
}

}  // namespace tessary
