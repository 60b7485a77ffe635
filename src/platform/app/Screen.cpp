/*
 * Holds the screen facts that callers set by hand and hands them back. Each setter checks its
 * input first, so a refused call logs an error and leaves the earlier values as they were.
 */
#include "platform/app/Screen.h"

#include <cmath>

#include "platform/log/Log.h"

namespace tessary {

Rect Screen::safeArea() const {
    // Without an explicit area the result follows every SetSize; an explicit one stays as set,
    // even when the size changes later.
    if (hasSafeArea_) return safeArea_;
    return {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
}

void Screen::SetSize(int width, int height) {
    if (width < 0 || height < 0) {
        Log::Error(Format("Screen.SetSize: invalid size {0}x{1}", width, height));
        return;
    }
    width_ = width;
    height_ = height;
}

void Screen::SetDpi(float dpi) {
    // NaN compares false with everything, so the sign test alone would let it through; zero is
    // accepted.
    if (!std::isfinite(dpi) || dpi < 0.0f) {
        Log::Error(Format("Screen.SetDpi: invalid density {0}", dpi));
        return;
    }
    dpi_ = dpi;
}

void Screen::SetSafeArea(const Rect& area) {
    bool finite = std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) &&
                  std::isfinite(area.height);
    if (!finite || area.width < 0.0f || area.height < 0.0f) {
        Log::Error(Format("Screen.SetSafeArea: invalid rectangle ({0}, {1}, {2}, {3})", area.x, area.y,
                          area.width, area.height));
        return;
    }
    safeArea_ = area;
    hasSafeArea_ = true;
}

}  // namespace tessary
