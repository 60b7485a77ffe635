#pragma once
// Keyframed float curve evaluated by cubic Hermite segments.
//
// Between keys k0 and k1 (dt = k1.time - k0.time, s = (t - k0.time) / dt):
//   value = h00(s) v0 + h10(s) dt k0.outTangent + h01(s) v1 + h11(s) dt k1.inTangent
// An infinite tangent on either side makes the segment a step holding v0. Outside the
// key range the wrap modes decide (default: hold the first / last key's value).
// No keys evaluates to 0, one key to its value.
#include <initializer_list>
#include <utility>
#include <vector>

namespace tessary {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}

    friend constexpr bool operator==(const Keyframe& a, const Keyframe& b) {
        return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent &&
               a.outTangent == b.outTangent;
    }
};

// What a curve does before its first key / after its last key.
enum class WrapMode {
    Clamp,     // hold the end key's value
    Loop,      // repeat the key range
    PingPong,  // repeat it forwards and backwards
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; a key whose time repeats an earlier one is dropped.
    explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }
    AnimationCurve(std::initializer_list<Keyframe> keys) { SetKeys(std::vector<Keyframe>(keys)); }

    // A straight line: both tangents equal the slope. Equal times give one key (t0, v0).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends (an S shape). Equal times give one key (t0, v0).
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // value everywhere between the two times (two flat keys).
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // NaN time evaluates like a time before the first key.
    float Evaluate(float time) const;

    // Inserts in time order; returns the new index, or -1 (nothing added) when a key
    // already sits at that time.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    // Replaces key index by key, re-sorting; returns its new index. When another key
    // already sits at key.time, the moved key keeps its old time. -1 for a bad index.
    int MoveKey(int index, const Keyframe& key);
    // False for a bad index.
    bool RemoveKey(int index);
    void ClearKeys() { keys_.clear(); }

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    // Throws std::out_of_range for a bad index.
    const Keyframe& operator[](int index) const;

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    friend bool operator==(const AnimationCurve& a, const AnimationCurve& b) {
        return a.keys_ == b.keys_ && a.preWrapMode == b.preWrapMode && a.postWrapMode == b.postWrapMode;
    }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace tessary
