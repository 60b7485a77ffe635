/*
 * Keeps a sprite's drawn size in step with its draw mode and builds the local box from it. Simple
 * mode reads the size from the sprite, and the other modes use size_.
 */
#include "platform/render/SpriteRenderer.h"

namespace tessary {

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    if (drawMode_ == SpriteDrawMode::Simple && sprite_) size_ = sprite_->size();
}

void SpriteRenderer::SetDrawMode(SpriteDrawMode mode) {
    drawMode_ = mode;
    // This also refreshes size_, so a later switch to Sliced or Tiled starts from the sprite's own
    // size.
    if (drawMode_ == SpriteDrawMode::Simple && sprite_) size_ = sprite_->size();
}

Vector2 SpriteRenderer::size() const {
    if (drawMode_ == SpriteDrawMode::Simple) return sprite_ ? sprite_->size() : Vector2();
    return size_;
}

Bounds SpriteRenderer::localBounds() const {
    if (!sprite_) return {};
    const Vector2 drawn = size();
    const Vector2 pivot = sprite_->normalisedPivot();
    Vector3 centre((0.5f - pivot.x) * drawn.x, (0.5f - pivot.y) * drawn.y, 0.0f);
    // Flipping mirrors around the pivot: with pivot.x 0 and width 2, the centre moves from 1 to
    // -1.
    if (flipX_) centre.x = -centre.x;
    if (flipY_) centre.y = -centre.y;
    return Bounds(centre, {drawn.x, drawn.y, 0.0f});
}

void SpriteRenderer::CopyFrom(const Component& source, const CloneMap& map) {
    Renderer::CopyFrom(source, map);
    if (&source.Type() != &Type()) return;
    // The reflected size reads the sprite's size in Simple mode; the stored one serves the others.
    size_ = static_cast<const SpriteRenderer&>(source).size_;
}

}  // namespace tessary
