#include <algorithm>
#include <cmath>

#include "ui/marquee/BulletScreenTypes.h"

namespace tessary {

BulletTextChannelInfo MakeChannelInfo(float textWidth, float sendTime, float screenWidth, float duration,
                                      ScrollDirection direction) {
    BulletTextChannelInfo info;
    info.TextWidth = textWidth;
    info.SendTime = sendTime;
    info.ScreenWidth = screenWidth;
    info.Speed = duration > 0.0f ? (screenWidth + textWidth) / duration : 0.0f;
    info.Direction = direction;
    return info;
}

float BulletAheadTime(const BulletTextChannelInfo& last, const BulletTextChannelInfo& next, float minInterval) {
    const float va = last.Speed;
    const float vb = next.Speed;
    // A flight of zero duration (or a comment that cannot move) is over at once.
    if (!(va > 0.0f) || !(vb > 0.0f) || !std::isfinite(va) || !std::isfinite(vb)) return 0.0f;
    const float a = last.TextWidth;
    const float flight = (last.ScreenWidth + a) / va;  // `last` stops (and is removed) after this
    if (last.Direction != next.Direction) return std::max(0.0f, flight + minInterval / va);
    // Along the direction of travel, measured from the lane's centre: `last`'s tail starts at
    // -Wa/2 - a and moves at va; `next`'s head starts at -Wb/2 and reaches the far edge Wb/2 after
    // Wb / vb. The gap tail - head must stay >= m over that stretch: at its start (e) and its end
    // (e + Wb / vb), the gap being linear in time.
    const float wa = last.ScreenWidth;
    const float wb = next.ScreenWidth;
    const float startGap = wb / 2.0f - wa / 2.0f - a;  // gap at e = 0, before `last` moved
    const float atStart = (minInterval - startGap) / va;
    const float atEnd = (minInterval - startGap + (vb - va) * (wb / vb)) / va;
    const float needed = std::max({0.0f, atStart, atEnd});
    // Once `last` has finished its flight it is gone and cannot be run into.
    return std::min(needed, flight);
}

bool BulletLaneFree(const BulletTextChannelInfo& last, const BulletTextChannelInfo& next, float minInterval) {
    return next.SendTime - last.SendTime >= BulletAheadTime(last, next, minInterval);
}

}  // namespace tessary
