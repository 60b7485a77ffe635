/*
 * Divides the current screen's height by its width as floats, so 1920 wide by 1080 high gives
 * 0.5625.
 */
#include "actors/ScreenShape.h"

#include "platform/app/Application.h"

namespace tessary {

float ScreenHeightOverWidth() {
    const Screen& screen = Application::Current().screen();
    if (screen.width() <= 0 || screen.height() <= 0) return 1.0f;
    return static_cast<float>(screen.height()) / static_cast<float>(screen.width());
}

}  // namespace tessary
