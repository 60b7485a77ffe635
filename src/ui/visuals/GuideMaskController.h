#pragma once
// GuideMaskController: the tutorial mask. Its node's image darkens the screen except for a hole
// around a target rectangle: the mask materials (content shaders) read "_Center" (canvas-local) and
// "_Slider" (circle radius) or "_SliderX" / "_SliderY" (half-width and half-height), and SetMask
// tweens those from large values onto the target over `time` seconds.
//
// Clicks pass through the hole only: the mask image refuses raycasts inside it (a circle of the
// current radius, or the rectangle of the current half sizes, around "_Center"), so the element
// under the hole receives them while the rest of the screen is blocked.
//
// A second SetMask kills the tweens of the first before starting its own (both would otherwise
// write the same material values). Without an image "mask初始化失败" is logged, without one of the
// two materials "材质未赋值"; the mask then does nothing.
#include <array>
#include <memory>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

class GuideMaskController : public Behaviour, public ICanvasRaycastFilter {
    TESSARY_COMPONENT(GuideMaskController, Behaviour)

public:
    static void Reflect(ClassBuilder<GuideMaskController>& c);

    // shape 1: circular hole, otherwise rectangular.
    void SetMask(RectTransform* target, int shape, float time, float offsetX, float offsetY);
    void ClearMask();
    static Vector2 WorldToScreenPoints(const Canvas* canvas, const Vector3& world);

    // The hole passes pointer hits through; everywhere else the mask takes them.
    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;

    std::shared_ptr<Material> mat_Circle;
    float max_Circle = 2500.0f;
    float offset_Radius = 0.0f;
    std::shared_ptr<Material> mat_Rect;
    float max_Rect_Width = 1500.0f;
    float max_Rect_Height = 1500.0f;
    float offset_Width = 0.0f;
    float offset_Height = 0.0f;
    std::array<Vector3, 4> targetCorners{};
    Vector3 center;
    Handle<Image> img_Mask;
    Tweener circleTween;
    Tweener rectWidthTween;
    Tweener rectHeightTween;

protected:
    void Awake() override;
    void OnDestroy() override { KillTweens(); }

private:
    // Logs what is missing; true when the mask can work.
    bool Ready() const;
    void KillTweens();
    Tweener TweenFloat(const std::shared_ptr<Material>& material, const char* name, float from, float to,
                       float time);
    int shape_ = -1;  // -1: no hole
};

}  // namespace tessary
