/*
 * Builds and samples a keyframed float curve. Edits keep keys_ strictly increasing in time with no
 * NaN times, and Evaluate's binary search depends on that order. An evaluation first folds an
 * outside time back into the key range by the wrap mode, then finds the two keys around it and
 * blends them with Hermite. The factory functions only choose tangents and hand their keys to the
 * constructor, which sorts them through SetKeys.
 */
#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/math/Mathf.h"

namespace tessary {

namespace {

// The single ordering used by the sort and by each binary search. It is a valid ordering only
// without NaN times, so the editing methods reject or replace those first.
bool KeyBefore(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

float Hermite(const Keyframe& k0, const Keyframe& k1, float time) {
    const double dt = static_cast<double>(k1.time) - k0.time;
    // Must come before the blend: an infinite tangent times a zero weight would give NaN. A NaN
    // tangent also makes a step.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;  // stepped
    if (dt <= 0.0) return k1.value;
    // s runs from 0 to 1 over the segment, so tangents (value per time unit) are scaled by dt
    // below. At s = 0.5 the weights are h00 = h01 = 0.5, h10 = 0.125 and h11 = -0.125.
    const double s = (time - k0.time) / dt, s2 = s * s, s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return static_cast<float>(h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value +
                              h11 * dt * k1.inTangent);
}

// Maps a time outside [start, end] back into it by the wrap mode (Clamp leaves it alone).
float Wrap(WrapMode mode, float time, float start, float length) {
    // With keys spanning 0 to 2, time 2.5 becomes 0.5 under Loop and 1.5 under PingPong; time -0.5
    // becomes 1.5 and 0.5.
    switch (mode) {
        case WrapMode::Loop:
            return start + Mathf::Repeat(time - start, length);
        case WrapMode::PingPong:
            return start + Mathf::PingPong(time - start, length);
        case WrapMode::Clamp:
            break;
    }
    return time;
}

}  // namespace

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    // Reversed times give the same slope, since both differences change sign, and the keys are
    // sorted afterwards. The equal-time return above prevents a division by zero.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe(timeStart, valueStart, slope, slope), Keyframe(timeEnd, valueEnd, slope, slope)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    // With zero tangents only the value weights remain, so a quarter of the way through the curve
    // has covered 0.15625 of the change.
    return AnimationCurve({Keyframe(timeStart, valueStart, 0, 0), Keyframe(timeEnd, valueEnd, 0, 0)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, value)});
    return AnimationCurve({Keyframe(timeStart, value, 0, 0), Keyframe(timeEnd, value, 0, 0)});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // A single key has a zero-length range, which Wrap could not divide by.
    if (keys_.size() == 1 || std::isnan(time)) return first.value;
    const float length = last.time - first.time;
    if (time < first.time) time = Wrap(preWrapMode, time, first.time, length);
    if (time > last.time) time = Wrap(postWrapMode, time, first.time, length);
    // The negated tests here and below also catch NaN, which looping an infinite time produces;
    // that yields the first key's value.
    if (!(time > first.time)) return first.value;
    // Past this point time lies strictly between the end keys, so the search finds neither begin
    // nor end and it - 1 is valid.
    if (!(time < last.time)) return last.value;
    // First key strictly after time; the segment is [it - 1, it].
    const auto it = std::upper_bound(keys_.begin(), keys_.end(), Keyframe(time, 0.0f), KeyBefore);
    return Hermite(*(it - 1), *it, time);
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }

int AnimationCurve::AddKey(const Keyframe& key) {
    if (std::isnan(key.time)) return -1;
    // The first key not earlier than the new one is both the insertion point and the only possible
    // holder of the same time.
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key, KeyBefore);
    if (it != keys_.end() && it->time == key.time) return -1;
    const auto inserted = keys_.insert(it, key);
    return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    Keyframe moved = key;
    // Saved before the erase because it is the fallback time; no remaining key can share it, as
    // times are unique.
    const float oldTime = keys_[static_cast<std::size_t>(index)].time;
    keys_.erase(keys_.begin() + index);
    const auto clash = std::lower_bound(keys_.begin(), keys_.end(), moved, KeyBefore);
    if (std::isnan(moved.time) || (clash != keys_.end() && clash->time == moved.time)) moved.time = oldTime;
    // Searched again since moved.time may have changed. With times 0, 1, 2, moving key 0 to 1.5
    // returns index 1.
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), moved, KeyBefore);
    const auto inserted = keys_.insert(it, moved);
    return static_cast<int>(inserted - keys_.begin());
}

bool AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return false;
    keys_.erase(keys_.begin() + index);
    return true;
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const Keyframe& k) { return std::isnan(k.time); }),
               keys.end());
    // Stability makes the earliest-listed duplicate survive unique: (1, 5), (0, 2), (1, 9) becomes
    // (0, 2), (1, 5).
    std::stable_sort(keys.begin(), keys.end(), KeyBefore);
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
               keys.end());
    keys_ = std::move(keys);
}

const Keyframe& AnimationCurve::operator[](int index) const {
    if (index < 0 || index >= length()) throw std::out_of_range("AnimationCurve key index out of range");
    return keys_[static_cast<std::size_t>(index)];
}

}  // namespace tessary
