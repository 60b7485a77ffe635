/*
 * Builds sprites and derives their local box and texture coordinates from the pixel rectangle, the
 * pivot and the scale. Create replaces an unusable scale, which keeps the later divisions by
 * pixelsPerUnit_ away from zero.
 */
#include "platform/render/Sprite.h"

#include "platform/log/Log.h"

namespace tessary {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit, const Vector4& border) {
    std::shared_ptr<Sprite> sprite(new Sprite());
    // The negated comparison also catches NaN, which a test for <= 0 would let through.
    if (!(pixelsPerUnit > 0.0f)) {
        Log::Error(Format("Sprite.Create: pixelsPerUnit must be positive (got {0})", pixelsPerUnit));
        pixelsPerUnit = 100.0f;
    }
    if (texture &&
        (rect.xMin() < 0 || rect.yMin() < 0 || rect.xMax() > static_cast<float>(texture->width()) ||
         rect.yMax() > static_cast<float>(texture->height()))) {
        Log::Error("Sprite.Create: the rectangle lies outside the texture");
    }
    // The name must be read before the next line moves the texture away.
    if (texture) sprite->name_ = texture->name();
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    sprite->pivotNormalised_ = pivot;
    sprite->pixelsPerUnit_ = pixelsPerUnit;
    sprite->border_ = border;
    return sprite;
}

Bounds Sprite::bounds() const {
    const Vector2 extent = size();
    // A 200x100 pixel sprite at 100 pixels per unit has extent (2, 1); with pivot (0, 0) its
    // centre is (1, 0.5).
    const Vector2 centre{(0.5f - pivotNormalised_.x) * extent.x, (0.5f - pivotNormalised_.y) * extent.y};
    return Bounds({centre.x, centre.y, 0.0f}, {extent.x, extent.y, 0.0f});
}

Rect Sprite::uvRect() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace tessary
