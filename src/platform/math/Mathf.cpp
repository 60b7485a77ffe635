/*
 * Implements the wrapping, angle, rounding, smoothing and power-of-two helpers. The angle
 * functions build on DeltaAngle, which builds on Repeat, and their results are not wrapped back
 * into one turn. The integer rounding functions work in double and share one saturating
 * conversion.
 */
#include "platform/math/Mathf.h"

#include <climits>

namespace tessary {

namespace {

// Saturating double -> int conversion (a plain cast of an out-of-range value is undefined).
int SaturateToInt(double v) {
    // NaN fails both range tests below and would reach the cast, so it is handled first.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

double RoundHalfEvenDouble(double v) {
    const double floor = std::floor(v);
    const double diff = v - floor;
    if (diff > 0.5) return floor + 1.0;
    if (diff < 0.5) return floor;
    // Exact half: take the even neighbour. 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd)
    // gives -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

}  // namespace

float Mathf::Repeat(float t, float length) {
    // floor makes negative input wrap upwards: -30 with length 360 gives 330. The clamp absorbs
    // rounding error, so the result may equal length itself.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    // One full cycle is there and back, twice the length. For length 3, t = 4 gives 3 - |4 - 3| =
    // 2.
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, so the short way is -20. Exactly 180 stays
    // positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Within reach the caller's target is returned as given: 350 towards 10 gives 10 with maxDelta
    // 30, but 355 with maxDelta 5.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::RoundHalfEven(float f) {
    if (!std::isfinite(f)) return f;
    const double r = RoundHalfEvenDouble(f);
    // -0.4 and -0.5 round to -0, as the nearest-integer operation keeps the sign.
    return static_cast<float>(r == 0.0 ? std::copysign(0.0, f) : r);
}

int Mathf::RoundToInt(float f) { return SaturateToInt(std::isfinite(f) ? RoundHalfEvenDouble(f) : f); }
int Mathf::FloorToInt(float f) { return SaturateToInt(std::floor(static_cast<double>(f))); }
int Mathf::CeilToInt(float f) { return SaturateToInt(std::ceil(static_cast<double>(f))); }

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Written negated so that a NaN deltaTime also returns early.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A polynomial approximation of e^-x, the decay over this step.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the remaining distance to maxSpeed * smoothTime limits the speed. The spring then
    // runs towards a nearer, temporary target, so the real one is kept in originalTo.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // Never pass the original target: stop on it.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        // output now equals originalTo, so the velocity becomes 0 and the next step starts at
        // rest.
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    // Re-expresses target near current: from 350, a target of 10 becomes 370, so the motion
    // crosses 360 instead of turning back.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int Mathf::NextPowerOfTwo(int value) {
    if (value <= 0) return 0;
    int p = 1;
    while (p < value && p < (1 << 30)) p <<= 1;
    // Stopping at 2^30 keeps the shift from overflowing int, so larger values get a result below
    // themselves.
    return p;
}

int Mathf::ClosestPowerOfTwo(int value) {
    if (value <= 0) return 0;
    const int next = NextPowerOfTwo(value);
    // True for exact powers and for values above 2^30.
    if (next <= value) return next;
    const int prev = next >> 1;
    // Ties go down: 6 lies 2 from both 4 and 8 and gives 4, while 7 gives 8.
    return (next - value) < (value - prev) ? next : prev;
}

}  // namespace tessary
