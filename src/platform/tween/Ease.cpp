/*
 * Computes easing curves and maps them to and from their names. EaseEvaluate is the entry point:
 * it settles the end points, turns NaN or unusable parameters into defaults, and hands over to
 * Evaluate, which works in double and picks the formula. Evaluate can therefore rely on t lying
 * strictly between 0 and 1. The name functions both search one table, so a name returned for a
 * listed ease parses back to it.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>
#include <utility>

namespace tessary {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Four parabolas with the same curvature, each shifted to its own low point. Since n is d squared,
// neighbouring pieces meet at 1: at t = 2/d the second gives 0.25 + 0.75, and at t = 1 the last
// gives 0.015625 + 0.984375.
double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Penner's elastic with amplitude a (>= 1) and period p: the phase shift s makes the curve
// pass through the end points.
double ElasticShift(double a, double p) { return a <= 1.0 ? p / 4.0 : p / kTwoPi * std::asin(1.0 / a); }

// Moving t to -1..0 makes the swing grow towards the end. At t = 1 the sine term is -1/a, so the
// result is exactly 1 in theory; at t = 0 a small remainder can be left, which EaseEvaluate hides
// by returning 0 there.
double InElastic(double t, double a, double p) {
    const double s = ElasticShift(a, p);
    t -= 1.0;
    return -(a * std::pow(2.0, 10.0 * t) * std::sin((t - s) * kTwoPi / p));
}

double OutElastic(double t, double a, double p) {
    const double s = ElasticShift(a, p);
    return a * std::pow(2.0, -10.0 * t) * std::sin((t - s) * kTwoPi / p) + 1.0;
}

// Runs both halves on a time from -1 to 1, so the period is measured on that doubled scale. The
// halves meet at 0.5, where the sine is -1/a.
double InOutElastic(double t, double a, double p) {
    const double s = ElasticShift(a, p);
    t = 2.0 * t - 1.0;
    if (t < 0.0) return -0.5 * a * std::pow(2.0, 10.0 * t) * std::sin((t - s) * kTwoPi / p);
    return 0.5 * a * std::pow(2.0, -10.0 * t) * std::sin((t - s) * kTwoPi / p) + 1.0;
}

// o is the overshoot for the Back curves; a and p are the amplitude and period for the Elastic
// ones. The other curves ignore all three. A NaN period selects a default that depends on the
// curve.
double Evaluate(Ease ease, double t, double o, double a, double p) {
    switch (ease) {
        case Ease::Unset:
            // kDefaultEase must not be Unset itself, or this would recurse without end.
            return Evaluate(kDefaultEase, t, o, a, p);
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0 - std::cos(t * kPi / 2.0);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0) / 2.0;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0 - (1.0 - t) * (1.0 - t);
        case Ease::InOutQuad:
            return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2.0) / 2.0;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0 - std::pow(1.0 - t, 3.0);
        case Ease::InOutCubic:
            return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
        case Ease::InQuart:
            return std::pow(t, 4.0);
        case Ease::OutQuart:
            return 1.0 - std::pow(1.0 - t, 4.0);
        case Ease::InOutQuart:
            return t < 0.5 ? 8.0 * std::pow(t, 4.0) : 1.0 - std::pow(-2.0 * t + 2.0, 4.0) / 2.0;
        case Ease::InQuint:
            return std::pow(t, 5.0);
        case Ease::OutQuint:
            return 1.0 - std::pow(1.0 - t, 5.0);
        case Ease::InOutQuint:
            return t < 0.5 ? 16.0 * std::pow(t, 5.0) : 1.0 - std::pow(-2.0 * t + 2.0, 5.0) / 2.0;
        case Ease::InExpo:
            return std::pow(2.0, 10.0 * t - 10.0);
        case Ease::OutExpo:
            return 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0
                           : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
        case Ease::InCirc:
            return 1.0 - std::sqrt(1.0 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
        case Ease::InOutCirc:
            return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                           : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2.0)) + 1.0) / 2.0;
        case Ease::InElastic:
            return InElastic(t, a, std::isnan(p) ? 0.3 : p);
        case Ease::OutElastic:
            return OutElastic(t, a, std::isnan(p) ? 0.3 : p);
        case Ease::InOutElastic:
            return InOutElastic(t, a, std::isnan(p) ? 0.45 : p);
        case Ease::InBack:
            // Dips below 0 while t is under o / (o + 1): with o = 1, t = 0.25 gives -0.03125. With
            // o = 0 it is plain t cubed.
            return (o + 1.0) * t * t * t - o * t * t;
        case Ease::OutBack: {
            const double u = t - 1.0;
            return 1.0 + (o + 1.0) * u * u * u + o * u * u;
        }
        case Ease::InOutBack: {
            // The overshoot is enlarged because each half is drawn at half height. Whatever c is,
            // both halves give 0.5 at the middle.
            const double c = o * 1.525;
            if (t < 0.5) return (4.0 * t * t * ((c + 1.0) * 2.0 * t - c)) / 2.0;
            const double u = 2.0 * t - 2.0;
            return (u * u * ((c + 1.0) * u + c) + 2.0) / 2.0;
        }
        case Ease::InBounce:
            // The In form is the Out form turned around in time and value; InOutBounce joins a
            // half-size copy of each at 0.5.
            return 1.0 - OutBounce(1.0 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
    }
    // Reached only for a value outside the enumerators, which then behaves as Linear.
    return t;
}

// The size is set by hand and must match the list. Too small fails to compile; too large leaves
// blank entries, and ParseEase would then accept an empty name.
constexpr std::array<std::pair<Ease, std::string_view>, 32> kNames{{
    {Ease::Unset, "Unset"},           {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},     {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"}, {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},       {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},   {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},   {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

float EaseEvaluate(Ease ease, float t, float overshootOrAmplitude, float period) {
    // The end points are exact by definition, whatever rounding the formula would leave.
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    // One parameter serves two families. As overshoot it is used as given, even below 1; as
    // amplitude it is raised to at least 1. So 0.5 means overshoot 0.5 for Back but amplitude 1
    // for Elastic.
    const double o = std::isnan(overshootOrAmplitude) ? kBackOvershoot : overshootOrAmplitude;
    const double a =
        std::isnan(overshootOrAmplitude) || overshootOrAmplitude < 1.0f ? 1.0 : overshootOrAmplitude;
    // Zero and negative periods become NaN as well, which keeps the elastic formulas from dividing
    // by zero.
    const double p = std::isnan(period) || !(period > 0.0f) ? std::nan("") : static_cast<double>(period);
    return static_cast<float>(Evaluate(ease, t, o, a, p));
}

// The view points at a string literal, so it stays valid for the whole run. A value not in the
// table reads as "Unset".
std::string_view EaseName(Ease ease) {
    for (const auto& [e, name] : kNames)
        if (e == ease) return name;
    return "Unset";
}

// Matches the exact spelling, including case. On failure out is left as it was, so a caller can
// preset a fallback.
bool ParseEase(std::string_view name, Ease& out) {
    for (const auto& [e, n] : kNames) {
        if (n == name) {
            out = e;
            return true;
        }
    }
    return false;
}

}  // namespace tessary
