#pragma once
// Seedable pseudo-random generator with the engine's range conventions.
//
// The algorithm is xoshiro128** (32-bit output, 128-bit state), seeded through
// splitmix64, so a given seed yields the same sequence on every platform and
// build. Integer ranges are half-open [min, max) and drawn without modulo bias;
// float ranges are closed [min, max]. Random::Default() is the process-wide
// instance the scripts and components share (main thread only); independent
// instances are cheap value objects.
#include <array>
#include <cstdint>
#include <string>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace tessary {

class Random {
public:
    using State = std::array<std::uint32_t, 4>;

    // Seeded from the clock; two instances created back to back still differ.
    Random();
    explicit Random(std::uint64_t seed);

    // The shared instance, seeded from the clock at first use.
    static Random& Default();

    // Restarts the sequence: the same seed gives the same draws.
    void InitState(std::uint64_t seed);

    // Saves and restores the exact position in the sequence.
    State state() const { return state_; }
    // An all-zero state cannot advance; it is replaced by the state of seed 0.
    void SetState(const State& state);

    // Next raw 32-bit output.
    std::uint32_t NextUInt();

    // Uniform integer in [min, max); max <= min returns min.
    int Range(int min, int max);
    // Uniform float in [min, max], both ends reachable (the bounds may come in either order).
    float Range(float min, float max);
    // Uniform float in [0, 1], both ends reachable.
    float value();

    // Uniform in the unit disc / ball (length <= 1).
    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    // Uniform direction: length 1 within float rounding.
    Vector3 onUnitSphere();

    // Version-4 GUID from this generator's draws, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"
    // in lowercase hex; deterministic for a seeded instance.
    std::string NewGuid();

private:
    std::uint32_t Bounded(std::uint32_t range);

    State state_{};
};

}  // namespace tessary
