#pragma once
// Internal: value tweens over a getter/setter pair. One template, ValueCore<Plugin>, with a small
// plugin per value type saying how values are read, combined and interpolated:
//
//   Store     what start/end/change are kept as (Euler rotations keep angles, not quaternions)
//   Load      getter value -> Store            Add     relative end = start + by
//   Change    end - start (Euler: wrapped to the shorter way unless asked otherwise)
//   Evaluate  start/end/change at eased fraction e of loop increment inc; exact start at e = 0
//             and exact end at e = 1 of the first loop
//   ToValue   Store -> what the setter takes
//
// Axis constraints and snapping are applied on the way out (Output), so the setter sees exactly
// what is shown.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/tween/TweenCore.h"

namespace tessary::tween_detail {

inline bool HasAxis(AxisConstraint set, AxisConstraint axis) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(axis)) != 0;
}

// Rounds halves to even, like the engine's "nearest integer".
inline float SnapValue(float v) { return std::nearbyint(v); }
inline double SnapValue(double v) { return std::nearbyint(v); }
inline int SnapValue(int v) { return v; }
inline Vector2 SnapValue(const Vector2& v) { return {std::nearbyint(v.x), std::nearbyint(v.y)}; }
inline Vector3 SnapValue(const Vector3& v) {
    return {std::nearbyint(v.x), std::nearbyint(v.y), std::nearbyint(v.z)};
}
inline Color SnapValue(const Color& c) {
    return {std::nearbyint(c.r), std::nearbyint(c.g), std::nearbyint(c.b), std::nearbyint(c.a)};
}
inline Quaternion SnapValue(const Quaternion& q) { return q; }

// Keeps `current` outside the constrained components.
template <class V>
V MaskValue(const V&, const V& computed, AxisConstraint) {
    return computed;
}
inline Vector2 MaskValue(const Vector2& cur, const Vector2& v, AxisConstraint a) {
    return {HasAxis(a, AxisConstraint::X) ? v.x : cur.x, HasAxis(a, AxisConstraint::Y) ? v.y : cur.y};
}
inline Vector3 MaskValue(const Vector3& cur, const Vector3& v, AxisConstraint a) {
    return {HasAxis(a, AxisConstraint::X) ? v.x : cur.x, HasAxis(a, AxisConstraint::Y) ? v.y : cur.y,
            HasAxis(a, AxisConstraint::Z) ? v.z : cur.z};
}
inline Color MaskValue(const Color& cur, const Color& v, AxisConstraint a) {
    return {HasAxis(a, AxisConstraint::X) ? v.r : cur.r, HasAxis(a, AxisConstraint::Y) ? v.g : cur.g,
            HasAxis(a, AxisConstraint::Z) ? v.b : cur.b, HasAxis(a, AxisConstraint::W) ? v.a : cur.a};
}

template <class V, CoreKind K>
struct LerpPlugin {
    using Value = V;
    using Store = V;
    using Scalar = std::conditional_t<std::is_same_v<V, double>, double, float>;
    static constexpr CoreKind kKind = K;
    static constexpr CoreKind kStoreKind = K;
    static Store Load(const Value& v) { return v; }
    static Store Add(const Store& a, const Store& b) { return a + b; }
    static Store Change(const Store& s, const Store& e, RotateMode, bool) { return e - s; }
    static Store Evaluate(const Store& s, const Store& e, const Store& c, float t, std::int64_t inc) {
        if (inc == 0) {
            if (t == 0.0f) return s;
            if (t == 1.0f) return e;
        }
        return s + c * (static_cast<Scalar>(inc) + static_cast<Scalar>(t));
    }
    static Value ToValue(const Store& s) { return s; }
};

struct IntPlugin {
    using Value = int;
    using Store = int;
    static constexpr CoreKind kKind = CoreKind::Int;
    static constexpr CoreKind kStoreKind = CoreKind::Int;
    static Store Load(int v) { return v; }
    static Store Add(int a, int b) { return a + b; }
    static Store Change(int s, int e, RotateMode, bool) { return e - s; }
    static Store Evaluate(int s, int e, int c, float t, std::int64_t inc) {
        if (inc == 0) {
            if (t == 0.0f) return s;
            if (t == 1.0f) return e;
        }
        const double v =
            std::nearbyint(static_cast<double>(s) + static_cast<double>(c) * (static_cast<double>(inc) + t));
        constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
    }
    static Value ToValue(int s) { return s; }
};

// Spherical interpolation between two rotations (unclamped, so Back and Elastic overshoot).
// A relative end rotates the start: end = start * by. Incremental loops restart.
struct QuaternionPlugin {
    using Value = Quaternion;
    using Store = Quaternion;
    static constexpr CoreKind kKind = CoreKind::Quaternion;
    static constexpr CoreKind kStoreKind = CoreKind::Quaternion;
    static Store Load(const Quaternion& q) { return q; }
    static Store Add(const Quaternion& a, const Quaternion& b) { return a * b; }
    static Store Change(const Quaternion&, const Quaternion& e, RotateMode, bool) { return e; }
    static Store Evaluate(const Quaternion& s, const Quaternion& e, const Quaternion&, float t,
                          std::int64_t) {
        if (t == 0.0f) return s;
        if (t == 1.0f) return e;
        return Quaternion::SlerpUnclamped(s, e, t);
    }
    static Value ToValue(const Quaternion& q) { return q; }
};

// A rotation tweened through its Euler angles (degrees), component by component.
struct EulerPlugin {
    using Value = Quaternion;
    using Store = Vector3;
    static constexpr CoreKind kKind = CoreKind::Euler;
    static constexpr CoreKind kStoreKind = CoreKind::Vector3;
    static Store Load(const Quaternion& q) { return q.eulerAngles(); }
    static Store Add(const Vector3& a, const Vector3& b) { return a + b; }
    static float Wrap(float d) { return d - 360.0f * std::round(d / 360.0f); }
    // A relative rotation turns by exactly the given angles; otherwise Fast takes the short way.
    static Store Change(const Vector3& s, const Vector3& e, RotateMode mode, bool raw) {
        const Vector3 d = e - s;
        if (raw || mode == RotateMode::FastBeyond360) return d;
        return {Wrap(d.x), Wrap(d.y), Wrap(d.z)};
    }
    static Store Evaluate(const Vector3& s, const Vector3&, const Vector3& c, float t, std::int64_t inc) {
        if (inc == 0 && t == 0.0f) return s;
        return s + c * (static_cast<float>(inc) + t);
    }
    static Value ToValue(const Vector3& euler) { return Quaternion::Euler(euler); }
};

using FloatPlugin = LerpPlugin<float, CoreKind::Float>;
using DoublePlugin = LerpPlugin<double, CoreKind::Double>;
using Vector2Plugin = LerpPlugin<Vector2, CoreKind::Vector2>;
using Vector3Plugin = LerpPlugin<Vector3, CoreKind::Vector3>;
using ColorPlugin = LerpPlugin<Color, CoreKind::Color>;

// The type-independent face of a value tween, for the handles.
class ValueCoreBase : public TweenCore {
public:
    using TweenCore::TweenCore;

    AxisConstraint axis = AxisConstraint::None;
    RotateMode rotateMode = RotateMode::Fast;
    bool snapping = false;
    bool fromApplied = false;

    // The kind a From() value must have.
    virtual CoreKind StoreKind() const = 0;
    // From(): the end value (or current + end when relative) becomes the start, the current
    // value becomes the end, and the start is applied at once.
    virtual void FromEnd(bool relative) = 0;
    // From(value): the same with an explicit start value of StoreKind().
    virtual void FromValue(const void* value, bool relative) = 0;

    void ResetForReuse() override {
        TweenCore::ResetForReuse();
        axis = AxisConstraint::None;
        rotateMode = RotateMode::Fast;
        snapping = false;
        fromApplied = false;
    }
};

template <class P>
class ValueCore final : public ValueCoreBase {
public:
    using Value = typename P::Value;
    using Store = typename P::Store;

    static constexpr CoreKind kKind = P::kKind;
    ValueCore() : ValueCoreBase(P::kKind) {}

    // Per-frame data first (see TweenCore); the getter is read at start-up only.
    std::function<void(Value)> setter;
    Store start{};
    Store end{};
    Store change{};
    bool rawChange = false;
    std::function<Value()> getter;

    CoreKind StoreKind() const override { return P::kStoreKind; }

    void FromEnd(bool rel) override {
        const Store current = P::Load(getter());
        ApplyFrom(rel ? P::Add(current, end) : end, current, rel);
    }
    void FromValue(const void* value, bool rel) override {
        const Store current = P::Load(getter());
        const Store& from = *static_cast<const Store*>(value);
        ApplyFrom(rel ? P::Add(current, from) : from, current, rel);
    }

    void ResetForReuse() override {
        ValueCoreBase::ResetForReuse();
        getter = nullptr;
        setter = nullptr;
        start = Store{};
        end = Store{};
        change = Store{};
        rawChange = false;
    }

protected:
    void Startup() override {
        if (!fromApplied) {
            start = P::Load(getter());
            if (relative) end = P::Add(start, end);
            rawChange = relative;
        }
        change = P::Change(start, end, rotateMode, rawChange);
    }

    void Render(std::int64_t, double, Events) override {
        float p = position < duration ? static_cast<float>(position * inverseDuration) : 1.0f;
        if (loopType == LoopType::Yoyo && (loopIndex & 1) != 0) p = 1.0f - p;
        const float e = EaseEvaluate(ease, p, easeParam, easePeriod);
        const std::int64_t inc = loopType == LoopType::Incremental ? loopIndex : 0;
        setter(Output(P::Evaluate(start, end, change, e, inc)));
    }

    void RenderStart(bool) override { setter(Output(start)); }

private:
    void ApplyFrom(const Store& from, const Store& to, bool rel) {
        start = from;
        end = to;
        fromApplied = true;
        rawChange = rel;
        setter(Output(start));
    }

    Value Output(const Store& s) const {
        Value v = P::ToValue(snapping ? SnapValue(s) : s);
        if (axis != AxisConstraint::None) v = MaskValue(getter(), v, axis);
        return v;
    }
};

}  // namespace tessary::tween_detail
