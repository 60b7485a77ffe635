#pragma once
// Easing functions: map normalised time t in [0, 1] to an eased fraction, with f(0) = 0 and
// f(1) = 1 for every ease (Back and Elastic overshoot in between).
//
// The default ease of every new tween is OutQuad (kDefaultEase): fast start, gentle stop. A tween
// whose ease is Ease::Unset uses it too, so "the library's default easing" always means OutQuad.
//
// Parameters: Back takes an overshoot (default 1.70158, about 10% beyond the end); Elastic takes
// an amplitude (default 1; values below 1 count as 1) and a period (default 0.3, InOutElastic
// 0.45). Pass kEaseDefaultParam to keep a default.
#include <cstdint>
#include <limits>
#include <string_view>

namespace tessary {

enum class Ease : std::uint8_t {
    Unset,  // resolves to kDefaultEase
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kBackOvershoot = 1.70158f;
inline constexpr float kEaseDefaultParam = std::numeric_limits<float>::quiet_NaN();

// Eased fraction for t (clamped to [0, 1]); exactly 0 at t = 0 and exactly 1 at t = 1.
// overshootOrAmplitude: Back's overshoot or Elastic's amplitude; period: Elastic's period.
// Both are ignored by the other families; NaN selects the family default.
float EaseEvaluate(Ease ease, float t, float overshootOrAmplitude = kEaseDefaultParam,
                   float period = kEaseDefaultParam);

// "OutQuad" and so on; "Unset" for Unset. Parsing is exact and case-sensitive; false when unknown.
std::string_view EaseName(Ease ease);
bool ParseEase(std::string_view name, Ease& out);

}  // namespace tessary
