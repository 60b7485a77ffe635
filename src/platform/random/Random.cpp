/*
 * Steps a four-word state and shapes its 32-bit outputs into integers, floats, points and GUIDs.
 * All draws go through NextUInt, so the number and order of draws a method makes are part of the
 * seeded sequence: changing them shifts whatever is drawn afterwards. Bounded integers and the
 * point methods may redraw, so they use a varying number of outputs. InitState and SetState both
 * keep the state from being all zero. Nothing locks the state, so threads must not draw from one
 * instance at once.
 */
#include "platform/random/Random.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "platform/random/Guid.h"

namespace tessary {
namespace {

// Advances x through the reference, so repeated calls on one variable give successive values. The
// mixing makes neighbouring seeds such as 1 and 2 start from very different states.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 31, because a shift by 32 is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t ClockSeed() {
    // The counter separates instances created within one clock tick.
    static std::atomic<std::uint64_t> counter{0};
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(wall) << 17) ^
           (counter.fetch_add(1) * 0xD1B54A32D192ED03ull);
}

constexpr float kMaxUnit = 16777215.0f;  // 2^24 - 1: 24-bit draws map exactly onto [0, 1]

}  // namespace

Random::Random() { InitState(ClockSeed()); }

Random::Random(std::uint64_t seed) { InitState(seed); }

Random& Random::Default() {
    static Random instance;
    return instance;
}

void Random::InitState(std::uint64_t seed) {
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix64(x);
    std::uint64_t b = SplitMix64(x);
    state_ = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
              static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
    if (state_ == State{}) state_[0] = 1;  // unreachable in practice; xoshiro must not start at zero
}

void Random::SetState(const State& state) {
    if (state == State{}) {
        InitState(0);
        return;
    }
    state_ = state;
}

std::uint32_t Random::NextUInt() {
    // The output comes from the state before the step, and t must be saved before state_[1]
    // changes below.
    std::uint32_t result = Rotl(state_[1] * 5, 7) * 9;
    std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

// Lemire's multiply-and-reject: uniform in [0, range) without modulo bias.
std::uint32_t Random::Bounded(std::uint32_t range) {
    // The high half of the product is the result: a draw of 0x80000000 with range 6 gives 3. The
    // range must not be zero.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * range;
    auto low = static_cast<std::uint32_t>(m);
    if (low < range) {
        // Equals 2^32 mod range, 4 for a range of 6; redrawing when low is under it leaves each
        // result equally many draws. It is below range, so the outer test avoids most divisions.
        std::uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * range;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Subtracting in 64 bits avoids int overflow: the full int range gives 4294967295, which still
    // fits the unsigned span.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + Bounded(span));
}

float Random::value() { return static_cast<float>(NextUInt() >> 8) / kMaxUnit; }

float Random::Range(float min, float max) {
    // Double keeps max - min finite even for the widest float bounds.
    double t = static_cast<double>(NextUInt() >> 8) / kMaxUnit;
    double result = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
    // Infinite bounds can produce this, for example infinity times a t of 0.
    if (std::isnan(result)) return min;
    // Rounding to float must not step outside the closed interval.
    return std::clamp(static_cast<float>(result), std::min(min, max), std::max(min, max));
}

// Redrawing points outside the disc keeps the density even; about 79% of the square's points are
// accepted, and about 52% of the cube's in the ball version.
Vector2 Random::insideUnitCircle() {
    for (;;) {
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        float z = Range(-1.0f, 1.0f);
        if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
    }
}

// The ball looks the same in all directions, so scaling a point in it to length 1 favours none.
Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        double length = std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y +
                                  static_cast<double>(p.z) * p.z);
        // Points near the centre have too little precision to give a direction.
        if (length < 1e-3) continue;
        return {static_cast<float>(p.x / length), static_cast<float>(p.y / length),
                static_cast<float>(p.z / length)};
    }
}

std::string Random::NewGuid() {
    std::array<std::uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = NextUInt();
        // Lowest byte first by shifting, so the text does not depend on the machine's byte order:
        // 0x11223344 gives 44, 33, 22, 11.
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    return FormatGuid(bytes);
}

}  // namespace tessary
