/*
 * Draws one textured quad whose corners come from the pixel-adjusted rect and whose texture
 * coordinates come from uvRect. The setters mark the affected parts dirty, and OnPopulateMesh
 * builds the quad from the current fields.
 */
#include "platform/ui/RawImage.h"

#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
    // Compares pointers, so setting the same texture object again triggers no rebuild.
    if (texture_ == texture) return;
    texture_ = std::move(texture);
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::SetUvRect(const Rect& uvRect) {
    if (uvRect_ == uvRect) return;
    uvRect_ = uvRect;
    SetVerticesDirty();
}

std::shared_ptr<Texture> RawImage::mainTexture() const {
    // The component's own texture wins, then the material's, then the base class default.
    if (texture_) return texture_;
    if (material_) {
        if (auto t = material_->mainTexture()) return t;
    }
    return Graphic::mainTexture();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    const Rect r = GetPixelAdjustedRect();
    const int start = vh.currentVertCount();
    // Vertices run bottom-left, top-left, top-right, bottom-right; the two triangles below rely on
    // this order and share the diagonal from the first to the third.
    vh.AddVert(Vector3(r.xMin(), r.yMin(), 0.0f), color_, Vector2(uvRect_.xMin(), uvRect_.yMin()));
    vh.AddVert(Vector3(r.xMin(), r.yMax(), 0.0f), color_, Vector2(uvRect_.xMin(), uvRect_.yMax()));
    vh.AddVert(Vector3(r.xMax(), r.yMax(), 0.0f), color_, Vector2(uvRect_.xMax(), uvRect_.yMax()));
    vh.AddVert(Vector3(r.xMax(), r.yMin(), 0.0f), color_, Vector2(uvRect_.xMax(), uvRect_.yMin()));
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

void RawImage::SetNativeSize() {
    const std::shared_ptr<Texture> t = mainTexture();
    RectTransform* rt = rectTransform();
    if (!t || !rt) return;
    // A 256 by 128 texture with a uvRect of size 0.5 by 1 gives 128 by 128.
    const float w = Mathf::Round(static_cast<float>(t->width()) * uvRect_.width);
    const float h = Mathf::Round(static_cast<float>(t->height()) * uvRect_.height);
    // With both anchors at one point the parent's size adds nothing, so sizeDelta is the size
    // itself.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({w, h});
}

// ---- reflection
void RawImage::Reflect(ClassBuilder<RawImage>& c) {
    using ui_detail::kSetting;
    c.Doc("Draws a texture over its rect.");
    c.Property("texture", &RawImage::texture, &RawImage::SetTexture).Usage(kSetting);
    c.Property("uvRect", &RawImage::uvRect, &RawImage::SetUvRect).Usage(kSetting);
}

}  // namespace tessary
