#pragma once
// Sprite: a rectangle of a texture with a pivot, a pixels-per-unit scale and nine-slice borders.
// Sizes in world units are the pixel rectangle divided by pixelsPerUnit.
#include <memory>
#include <string>

#include "platform/math/Bounds.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector4.h"
#include "platform/render/Texture.h"

namespace tessary {

class Sprite {
public:
    // rect: pixels of the texture (a null texture is allowed: a size-only sprite); pivot: normalised
    // in the rectangle ((0.5, 0.5) is the centre); border: left, bottom, right, top in pixels.
    // A non-positive pixelsPerUnit logs an error and uses 100.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const Vector2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          const Vector4& border = {});

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Texture2D* texture() const { return texture_.get(); }
    const std::shared_ptr<Texture2D>& sharedTexture() const { return texture_; }
    // Pixel rectangle in the texture.
    const Rect& rect() const { return rect_; }
    const Rect& textureRect() const { return rect_; }
    // Pivot in pixels from the rectangle's bottom-left corner.
    Vector2 pivot() const { return {pivotNormalised_.x * rect_.width, pivotNormalised_.y * rect_.height}; }
    const Vector2& normalisedPivot() const { return pivotNormalised_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const Vector4& border() const { return border_; }
    // Local bounds in world units, centred so that the pivot is at the origin.
    Bounds bounds() const;
    // rect size / pixelsPerUnit.
    Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    // Texture coordinates of the rectangle (x, y, width, height in [0, 1]); the unit rectangle
    // without a texture.
    Rect uvRect() const;

private:
    Sprite() = default;

    std::string name_;
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivotNormalised_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
    Vector4 border_;
};

}  // namespace tessary
