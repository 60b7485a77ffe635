#pragma once
// SpriteRenderer: draws a sprite in the scene, tinted by color, mirrored by flipX/flipY, sorted by
// sortingLayerName and sortingOrder.
//
// size is the drawn size in world units: with drawMode Simple it follows the sprite (its pixel size
// / pixelsPerUnit, set again whenever the sprite changes) and SetSize is kept only for the other
// modes' sake; Sliced and Tiled draw at the size set.
#include <memory>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace tessary {

enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer : public Renderer {
    TESSARY_COMPONENT(SpriteRenderer, Renderer)

public:
    Sprite* sprite() const { return sprite_.get(); }
    const std::shared_ptr<Sprite>& sharedSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip) { flipY_ = flip; }
    SpriteDrawMode drawMode() const { return drawMode_; }
    void SetDrawMode(SpriteDrawMode mode);
    // World-unit size drawn (see the top of this file).
    Vector2 size() const;
    void SetSize(const Vector2& size) { size_ = size; }

    // The sprite's box at the drawn size, mirrored by the flips, around the pivot.
    Bounds localBounds() const override;

    void CopyFrom(const Component& source, const CloneMap& map) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
    SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
    Vector2 size_;
};

}  // namespace tessary
