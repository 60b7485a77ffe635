#pragma once
// Image: draws a sprite (or, without one, a plain quad in its colour).
//
// Image types (ImageType - Type() names the component type) and the mesh OnPopulateMesh builds,
// positions in the local rect, uv from the sprite:
//   Simple   one quad over the rect (the sprite's aspect kept inside it with preserveAspect: the
//            spare space is distributed by the pivot).
//   Sliced   nine quads: the borders keep their size (border / pixelsPerUnit, scaled down together
//            when the rect is smaller than both borders), the middle stretches; fillCenter false
//            drops the middle quad. A sprite without border draws as Simple.
//   Tiled    the middle repeats at its natural size (tiles at the far edges cut, with uv cut to
//            match), borders repeat along their edge, corners once; a borderless sprite on a
//            repeating texture is one quad with scaled uv instead.
//   Filled   fillAmount (0..1) of the Simple quad: Horizontal/Vertical cut from fillOrigin (0 left or
//            bottom, 1 right or top); Radial90 (origin = corner 0 bottom-left .. 3 bottom-right),
//            Radial180 (origin = edge 0 bottom, 1 left, 2 top, 3 right) and Radial360 (origin = edge
//            0 bottom, 1 right, 2 top, 3 left) sweep clockwise or counter-clockwise
//            (fillClockwise); below 0.001 nothing is drawn.
// pixelsPerUnit = sprite pixelsPerUnit / canvas referencePixelsPerUnit (100 / 100 without them),
// times pixelsPerUnitMultiplier for Sliced and Tiled.
//
// Layout: min 0; preferred = sprite size / pixelsPerUnit (Simple, Filled) or the border sum /
// pixelsPerUnit (Sliced, Tiled); flexible -1; priority 0. SetNativeSize makes the rect the sprite's
// size (anchorMax = anchorMin).
//
// Raycasts: with alphaHitTestMinimumThreshold > 0 a point hits only where the sprite texture's alpha
// reaches the threshold (texel under the point, Simple mapping over the whole rect).
#include <array>
#include <memory>

#include "platform/math/Vector4.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/MaskableGraphic.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Sprite;

class Image : public MaskableGraphic, public ILayoutElement, public ICanvasRaycastFilter {
    TESSARY_COMPONENT(Image, MaskableGraphic)

public:
    enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    Image() = default;

    static void Reflect(ClassBuilder<Image>& c);

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& overrideSprite() const {
        return overrideSprite_ ? overrideSprite_ : sprite_;
    }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite);
    // overrideSprite when set, else sprite.
    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite(); }

    ImageType type() const { return type_; }
    void SetType(ImageType type);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool value);
    FillMethod fillMethod() const { return fillMethod_; }
    // Resets fillOrigin to 0.
    void SetFillMethod(FillMethod method);
    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    // Kept at 0.01 or more.
    void SetPixelsPerUnitMultiplier(float value);
    float alphaHitTestMinimumThreshold() const { return alphaHitTestMinimumThreshold_; }
    void SetAlphaHitTestMinimumThreshold(float value) { alphaHitTestMinimumThreshold_ = value; }

    bool hasBorder() const;
    float pixelsPerUnit() const;
    std::shared_ptr<Texture> mainTexture() const override;
    void SetNativeSize() override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return 0; }

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    float multipliedPixelsPerUnit() const { return pixelsPerUnit() * pixelsPerUnitMultiplier_; }
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;
    void PreserveSpriteAspectRatio(Rect& rect, const Vector2& spriteSize) const;
    Vector4 GetAdjustedBorders(Vector4 border, const Rect& adjustedRect) const;
    void GenerateSimpleSprite(VertexHelper& vh, bool preserveAspect) const;
    void GenerateSlicedSprite(VertexHelper& vh) const;
    void GenerateTiledSprite(VertexHelper& vh) const;
    void GenerateFilledSprite(VertexHelper& vh, bool preserveAspect) const;

    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> overrideSprite_;
    ImageType type_ = ImageType::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    int fillOrigin_ = 0;
    float pixelsPerUnitMultiplier_ = 1.0f;
    float alphaHitTestMinimumThreshold_ = 0.0f;
    mutable bool reportedNoPixels_ = false;
};

}  // namespace tessary
