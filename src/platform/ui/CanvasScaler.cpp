/*
 * Works out a scale factor from the screen size, the screen density or a fixed value and passes it
 * to the canvas on the same object, provided that canvas is a root. Handle does the whole step: it
 * finds the canvas, computes the factor, and sets the factor and the reference pixels per unit.
 * The setters here only store clamped values, so a change reaches the canvas when Handle next
 * runs. Disabling puts the canvas back to its default values.
 */
#include "platform/ui/CanvasScaler.h"

#include <cmath>

#include "platform/app/Application.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {
namespace {

// Any base above 1 gives the same result, as the power undoes the logarithm.
constexpr float kLogBase = 2.0f;

// How many of the unit make one inch. Dividing the dots per inch by it gives pixels per unit: 96
// dpi in points is 96 / 72, about 1.33.
float UnitsPerInch(CanvasScaler::Unit unit) {
    switch (unit) {
        case CanvasScaler::Unit::Centimeters:
            return 2.54f;
        case CanvasScaler::Unit::Millimeters:
            return 25.4f;
        case CanvasScaler::Unit::Inches:
            return 1.0f;
        case CanvasScaler::Unit::Points:
            return 72.0f;
        case CanvasScaler::Unit::Picas:
            return 6.0f;
    }
    return 1.0f;
}

}  // namespace

// The lower limit keeps the factor positive, as Canvas::SetScaleFactor demands.
void CanvasScaler::SetScaleFactor(float value) { scaleFactor_ = Mathf::Max(0.01f, value); }

void CanvasScaler::SetReferenceResolution(const Vector2& value) {
    // Both components are divisors in ComputeScaleFactor, so they must stay above zero.
    referenceResolution_ = Vector2(Mathf::Max(0.00001f, value.x), Mathf::Max(0.00001f, value.y));
}

void CanvasScaler::SetMatchWidthOrHeight(float value) { matchWidthOrHeight_ = Mathf::Clamp01(value); }

// Null for a nested canvas, which reads its scale from its root and would not use one set here.
Canvas* CanvasScaler::TargetCanvas() const {
    Canvas* canvas = GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

float CanvasScaler::ComputeScaleFactor() const {
    const Canvas* canvas = GetComponent<Canvas>();
    // A world-space canvas has no screen to fit, so this comes before the scale mode and overrides
    // it.
    if (canvas && canvas->renderMode() == RenderMode::WorldSpace) return dynamicPixelsPerUnit_;
    const Screen& screen = Application::Current().screen();
    switch (uiScaleMode_) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor_;
        case ScaleMode::ScaleWithScreenSize: {
            const float w = static_cast<float>(screen.width());
            const float h = static_cast<float>(screen.height());
            switch (screenMatchMode_) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Averaging the logarithms keeps a 2x wider and a 2x narrower screen symmetric.
                    const float logWidth = Mathf::Log(w / referenceResolution_.x, kLogBase);
                    const float logHeight = Mathf::Log(h / referenceResolution_.y, kLogBase);
                    // With a reference of 800x600 and a screen of 1600x600 the logarithms are 1
                    // and 0. A match of 0.5 gives 2^0.5, about 1.41, while 0 follows the width
                    // alone (2) and 1 the height alone (1).
                    return Mathf::Pow(kLogBase, Mathf::Lerp(logWidth, logHeight, matchWidthOrHeight_));
                }
                case ScreenMatchMode::Expand:
                    // The smaller ratio keeps the canvas at least as large as the reference both
                    // ways: a 1600x600 screen against 800x600 gives 1, a canvas of 1600x600 units.
                    return Mathf::Min(w / referenceResolution_.x, h / referenceResolution_.y);
                case ScreenMatchMode::Shrink:
                    // The larger ratio keeps it no larger than the reference: the same screen
                    // gives 2, a canvas of 800x300 units.
                    return Mathf::Max(w / referenceResolution_.x, h / referenceResolution_.y);
            }
            return 1.0f;
        }
        case ScaleMode::ConstantPhysicalSize: {
            // A density of 0 is taken as unknown and replaced, since it would give a scale of 0.
            const float dpi = screen.dpi() == 0.0f ? fallbackScreenDPI_ : screen.dpi();
            return dpi / UnitsPerInch(physicalUnit_);
        }
    }
    return 1.0f;
}

void CanvasScaler::Handle() {
    Canvas* canvas = TargetCanvas();
    if (!canvas) return;
    const float factor = ComputeScaleFactor();
    // A screen of zero size can give a factor of 0, which the canvas would reject with a logged
    // error, so it is dropped here and the last factor stays. An equal factor is skipped to save a
    // rectangle update.
    if (std::isfinite(factor) && factor > 0.0f && factor != canvas->scaleFactor())
        canvas->SetScaleFactor(factor);
    // In physical mode a canvas unit is a real length, so the value is converted from sprite dots
    // per inch to dots per unit: 100 in points at a sprite density of 96 becomes 100 * 72 / 96 =
    // 75.
    const float ppu =
        uiScaleMode_ == ScaleMode::ConstantPhysicalSize && canvas->renderMode() != RenderMode::WorldSpace
            ? referencePixelsPerUnit_ * UnitsPerInch(physicalUnit_) / defaultSpriteDPI_
            : referencePixelsPerUnit_;
    canvas->SetReferencePixelsPerUnit(ppu);
}

void CanvasScaler::OnDisable() {
    if (Canvas* canvas = TargetCanvas()) {
        // The same numbers as the initial values of the Canvas fields, so values set on the canvas
        // by hand before are not brought back.
        canvas->SetScaleFactor(1.0f);
        canvas->SetReferencePixelsPerUnit(100.0f);
    }
}

// ---- reflection
void CanvasScaler::Reflect(ClassBuilder<CanvasScaler>& c) {
    using ui_detail::kSetting;
    c.Doc("Sets the scale factor of the root canvas on its object.");
    c.Enum<ScaleMode>("ScaleMode")
        .Value("ConstantPixelSize", ScaleMode::ConstantPixelSize)
        .Value("ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize)
        .Value("ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize);
    c.Enum<ScreenMatchMode>("ScreenMatchMode")
        .Value("MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight)
        .Value("Expand", ScreenMatchMode::Expand)
        .Value("Shrink", ScreenMatchMode::Shrink);
    c.Enum<Unit>("Unit")
        .Value("Centimeters", Unit::Centimeters)
        .Value("Millimeters", Unit::Millimeters)
        .Value("Inches", Unit::Inches)
        .Value("Points", Unit::Points)
        .Value("Picas", Unit::Picas);
    c.Property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::SetUiScaleMode).Usage(kSetting);
    c.Property("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit,
               &CanvasScaler::SetReferencePixelsPerUnit)
        .Usage(kSetting);
    c.Property("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::SetScaleFactor).Usage(kSetting);
    c.Property("referenceResolution", &CanvasScaler::referenceResolution,
               &CanvasScaler::SetReferenceResolution)
        .Usage(kSetting);
    c.Property("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::SetScreenMatchMode)
        .Usage(kSetting);
    c.Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight)
        .Usage(kSetting);
    c.Property("physicalUnit", &CanvasScaler::physicalUnit, &CanvasScaler::SetPhysicalUnit).Usage(kSetting);
    c.Property("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI, &CanvasScaler::SetFallbackScreenDPI)
        .Usage(kSetting);
    c.Property("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI, &CanvasScaler::SetDefaultSpriteDPI)
        .Usage(kSetting);
    c.Property("dynamicPixelsPerUnit", &CanvasScaler::dynamicPixelsPerUnit,
               &CanvasScaler::SetDynamicPixelsPerUnit)
        .Usage(kSetting);
    // Callers that change a property from script can use this to apply it at once.
    c.Method("Handle", &CanvasScaler::Handle).Doc("applies the mode to the canvas now");
}

}  // namespace tessary
