#pragma once
// Small value types shared by the tween engine, its handles and the shortcuts.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace tessary {

// How a tween with several loops continues after each loop.
enum class LoopType : std::uint8_t {
    Restart,      // jump back to the start value and play forwards again
    Yoyo,         // play the previous loop backwards (odd loops run from end to start)
    Incremental,  // continue from the end value: loop i runs from start + i*change to
                  // start + (i+1)*change (value tweens; quaternion and sequence loops restart)
};

// Rotation paths of Euler-angle tweens.
enum class RotateMode : std::uint8_t {
    Fast,           // each angle takes the shorter way round (change wrapped into [-180, 180])
    FastBeyond360,  // the end angles are used as given, so 0 -> 720 turns twice
};

// Which components an axis tween changes; the others are read back from the getter on every
// update, so two tweens can drive x and y of the same vector independently.
enum class AxisConstraint : std::uint8_t { None = 0, X = 1, Y = 2, Z = 4, W = 8 };

// What a tween animates, for KillAll(target) and for killing it automatically when the thing
// is destroyed. key 0 is "no target". isAlive, when set, is asked before every update; a tween
// whose target is no longer alive is killed without calling its setter.
struct TweenTarget {
    std::uint64_t key = 0;
    bool (*isAlive)(const void* context, std::uint64_t key) = nullptr;
    const void* context = nullptr;

    TweenTarget() = default;
    // A plain identity: no liveness check.
    explicit TweenTarget(std::uint64_t k) : key(k) {}
    TweenTarget(std::uint64_t k, bool (*alive)(const void*, std::uint64_t), const void* ctx)
        : key(k), isAlive(alive), context(ctx) {}

    bool IsSet() const { return key != 0; }
    bool Alive() const { return isAlive == nullptr || isAlive(context, key); }
    friend bool operator==(const TweenTarget& a, const TweenTarget& b) { return a.key == b.key; }
};

// A user id: none, an integer or a string (KillById matches the same alternative and value).
using TweenId = std::variant<std::monostate, std::int64_t, std::string>;

using TweenCallback = std::function<void()>;

}  // namespace tessary
