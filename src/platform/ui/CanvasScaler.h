#pragma once
// CanvasScaler: sets the scale factor of the root canvas on its object every frame (Update) and when
// enabled; disabling it puts the canvas back to scale 1 and 100 reference pixels per unit.
//
//   ConstantPixelSize      scaleFactor (default 1)
//   ScaleWithScreenSize    from the screen size (w, h) and referenceResolution (rw, rh):
//       MatchWidthOrHeight   2 ^ lerp(log2(w / rw), log2(h / rh), matchWidthOrHeight)
//       Expand               min(w / rw, h / rh)
//       Shrink               max(w / rw, h / rh)
//   ConstantPhysicalSize   dpi / units-per-inch of physicalUnit (dpi = the screen's, or
//                          fallbackScreenDPI when 0); reference pixels per unit scaled by
//                          units-per-inch / defaultSpriteDPI
// World-space canvases get dynamicPixelsPerUnit as their scale factor. The reference pixels per
// unit of the canvas is the scaler's (except for the physical mode).
#include "platform/math/Vector2.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Canvas;

class CanvasScaler : public UIBehaviour {
    TESSARY_COMPONENT(CanvasScaler, UIBehaviour)

public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

    CanvasScaler() = default;

    static void Reflect(ClassBuilder<CanvasScaler>& c);

    ScaleMode uiScaleMode() const { return uiScaleMode_; }
    void SetUiScaleMode(ScaleMode mode) { uiScaleMode_ = mode; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float value) { referencePixelsPerUnit_ = value; }
    float scaleFactor() const { return scaleFactor_; }
    // Kept at 0.01 or more.
    void SetScaleFactor(float value);
    Vector2 referenceResolution() const { return referenceResolution_; }
    // Components are kept at 0.00001 or more.
    void SetReferenceResolution(const Vector2& value);
    ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode) { screenMatchMode_ = mode; }
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float value);
    Unit physicalUnit() const { return physicalUnit_; }
    void SetPhysicalUnit(Unit unit) { physicalUnit_ = unit; }
    float fallbackScreenDPI() const { return fallbackScreenDPI_; }
    void SetFallbackScreenDPI(float dpi) { fallbackScreenDPI_ = dpi; }
    float defaultSpriteDPI() const { return defaultSpriteDPI_; }
    void SetDefaultSpriteDPI(float dpi) { defaultSpriteDPI_ = dpi < 1.0f ? 1.0f : dpi; }
    float dynamicPixelsPerUnit() const { return dynamicPixelsPerUnit_; }
    void SetDynamicPixelsPerUnit(float value) { dynamicPixelsPerUnit_ = value; }

    // Applies the mode to the canvas now (what Update does).
    void Handle();
    // The scale factor the current mode asks for (without applying it).
    float ComputeScaleFactor() const;

protected:
    void OnEnable() override { Handle(); }
    void OnDisable() override;
    void Update() override { Handle(); }

private:
    Canvas* TargetCanvas() const;

    ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
    float referencePixelsPerUnit_ = 100.0f;
    float scaleFactor_ = 1.0f;
    Vector2 referenceResolution_{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight_ = 0.0f;
    Unit physicalUnit_ = Unit::Points;
    float fallbackScreenDPI_ = 96.0f;
    float defaultSpriteDPI_ = 96.0f;
    float dynamicPixelsPerUnit_ = 1.0f;
};

}  // namespace tessary
