#pragma once
// Records and enumerations of the bullet screen (flying player comments in horizontal lanes).
#include <vector>

#include "platform/math/Color.h"

namespace tessary {

template <class T>
class ClassBuilder;

enum class ScreenAlignment { Upper = 0, Middle = 1, Lower = 2 };
enum class CreateType { Sequence = 0, RuleRandom = 1, Random = 2 };
enum class ScrollDirection { RightToLeft = 0, LeftToRight = 1 };

struct BulletScreenTextColorElement {
    Color color = Color::white();
    float weight = 1.0f;

    friend bool operator==(const BulletScreenTextColorElement&, const BulletScreenTextColorElement&) = default;
    static void Reflect(ClassBuilder<BulletScreenTextColorElement>& c);
};

struct BulletScreenDisplayerInfo {
    std::vector<BulletScreenTextColorElement> colorElement;
    float scrollDuration = 10.0f;      // seconds a comment takes to cross
    float minInterval = 20.0f;         // least gap in units between two comments of a lane
    float killBulletTextDelay = 0.0f;  // seconds between the end of a flight and destruction

    friend bool operator==(const BulletScreenDisplayerInfo&, const BulletScreenDisplayerInfo&) = default;
    static void Reflect(ClassBuilder<BulletScreenDisplayerInfo>& c);
};

// The last comment sent into a lane. Besides its width and send time (real seconds since start-up)
// it keeps how it flies - the lane width and speed it was launched with and its direction - so a
// later comment is judged against where it really is, also after the lane area changed width.
struct BulletTextChannelInfo {
    float TextWidth = 0.0f;
    float SendTime = 0.0f;
    float ScreenWidth = 0.0f;
    float Speed = 0.0f;
    ScrollDirection Direction = ScrollDirection::RightToLeft;

    friend bool operator==(const BulletTextChannelInfo&, const BulletTextChannelInfo&) = default;
    static void Reflect(ClassBuilder<BulletTextChannelInfo>& c);
};

// Launch record of a comment of width `textWidth` into a lane `screenWidth` wide: it crosses the
// lane plus its own width in `duration` seconds.
BulletTextChannelInfo MakeChannelInfo(float textWidth, float sendTime, float screenWidth, float duration,
                                      ScrollDirection direction);

// Seconds that must pass after `last` was sent before `next` (launched now into a lane
// `screenWidth` wide) can follow it without coming closer than `minInterval`, ever. For a constant
// lane width this is (W + a + m) / ((W + a) / D) - W / ((W + b) / D) when a <= b and
// (m + a) / ((W + a) / D) otherwise. A comment running the other way must have left the lane
// (plus the gap) first. Never negative; 0 when nothing moves (a zero duration ends flights at once).
float BulletAheadTime(const BulletTextChannelInfo& last, const BulletTextChannelInfo& next, float minInterval);

// True when `next`, sent at next.SendTime, cannot run into `last`.
bool BulletLaneFree(const BulletTextChannelInfo& last, const BulletTextChannelInfo& next, float minInterval);

}  // namespace tessary
