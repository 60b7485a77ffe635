/*
 * Fits an interface root rectangle below the strip at the top of the screen that a notch covers.
 * SetNotchSize only stores a size; nothing moves until SetUISize runs, which reads the screen
 * again, picks the source of the strip height and sets the anchors.
 */
#include "boot/AutoSizer.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "sdk/SDKProxy.h"

namespace tessary {
namespace {

Vector2 ScreenSize() {
    const Screen& screen = Application::Current().screen();
    return {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

}  // namespace

void AutoSizer::Awake() { size = ScreenSize(); }

void AutoSizer::SetNotchSize(float w, float h) { notchSize = {w, h}; }

RectTransform* AutoSizer::CacheRectTransform() {
    // The flag is separate from the pointer so that a failed lookup is remembered too. A layout
    // rectangle added after the first call is therefore not picked up.
    if (!looked_) {
        _cacheRectTransform = RectTransform::Of(transform());
        looked_ = true;
    }
    return _cacheRectTransform;
}

void AutoSizer::SetUISize() {
    size = ScreenSize();
    const Screen& screen = Application::Current().screen();
    int covered = 0;
    // Above level 27 the safe area decides and notchSize is ignored. With a height of 2400 and a
    // safe area of 2310.6, covered is 2400 - 2310 = 90 and the top anchor becomes 2310 / 2400 =
    // 0.9625.
    if (SDKProxy::GetAndroidVersion() > 27) {
        covered = screen.height() - static_cast<int>(std::trunc(screen.safeArea().height));
    } else if (std::isfinite(notchSize.y)) {
        // Converting a float outside the range of int is undefined, so the value is bounded first.
        // NaN and infinity fail the test above and leave covered at 0.
        covered = static_cast<int>(std::clamp(std::trunc(notchSize.y), -1e9f, 1e9f));
    }
    Log::InfoF("Adapt: notchHeight = {0}", covered);
    RectTransform* rect = CacheRectTransform();
    if (!rect) {
        Log::Error("AutoSizer.SetUISize: the object has no layout rectangle");
        return;
    }
    // This guards both the division by size.y and the clamp, whose upper bound must not lie below
    // its lower one.
    if (size.y <= 0) {
        Log::Error("AutoSizer.SetUISize: the screen has no height");
        return;
    }
    // A strip outside 0..height (a script's odd notch size) would turn the rectangle inside out.
    const float strip = std::clamp(static_cast<float>(covered), 0.0f, size.y);
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, (size.y - strip) / size.y});
    rect->SetAnchoredPosition({0, 0});
}

void AutoSizer::Reflect(ClassBuilder<AutoSizer>& c) {
    c.Doc("Shrinks an interface root rectangle from the top by the strip a screen notch covers.");
    c.Field("size", &AutoSizer::size).Doc("the screen size in pixels (read again at each SetUISize)");
    c.Field("notchSize", &AutoSizer::notchSize).Doc("set by the scripts; only y is used");
    c.Method("SetNotchSize", &AutoSizer::SetNotchSize).Args({"w", "h"});
    c.Method("SetUISize", &AutoSizer::SetUISize).Doc("adapts the rectangle now");
    c.Property("CacheRectTransform", &AutoSizer::CacheRectTransform);
}

}  // namespace tessary
