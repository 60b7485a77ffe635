#pragma once
// The screen as the application sees it: size in pixels, density and the safe
// area (the part not covered by notches or rounded corners). Headless, so every
// value is set by the client or a test; there is no real display behind it.
#include "platform/math/Rect.h"

namespace tessary {

class Screen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    float dpi() const { return dpi_; }
    // In pixels, origin at the bottom-left corner: the explicit safe area, or the
    // whole screen when none was set.
    Rect safeArea() const;

    // Negative sizes, non-finite or negative densities and safe areas log an error and are ignored.
    void SetSize(int width, int height);
    void SetDpi(float dpi);
    void SetSafeArea(const Rect& area);
    // Back to "the whole screen".
    void ResetSafeArea() { hasSafeArea_ = false; }

private:
    int width_ = 1920;
    int height_ = 1080;
    float dpi_ = 96.0f;
    bool hasSafeArea_ = false;
    Rect safeArea_;
};

}  // namespace tessary
