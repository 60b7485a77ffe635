#pragma once
// Shared internals of the vector types (not part of the public API).
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace tessary::math_detail {

[[noreturn]] inline void ThrowBadIndex(const char* type) {
    throw std::out_of_range(std::string("Invalid ") + type + " index!");
}

// Component `index` of a value whose components are `members`, in order (operator[] of the math
// types); an index outside them throws std::out_of_range naming the type.
template <class T, std::size_t N>
float& ComponentAt(T& value, float T::* const (&members)[N], int index, const char* type) {
    if (index < 0 || index >= static_cast<int>(N)) ThrowBadIndex(type);
    return value.*members[index];
}
template <class T, std::size_t N>
const float& ComponentAt(const T& value, float T::* const (&members)[N], int index, const char* type) {
    if (index < 0 || index >= static_cast<int>(N)) ThrowBadIndex(type);
    return value.*members[index];
}

// Components joined as "(a, b, ...)" with the given number of decimals.
template <int N>
std::string FormatComponents(const float (&v)[N], int decimals) {
    std::string out = "(";
    char buffer[64];
    for (int i = 0; i < N; ++i) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v[i]));
        if (i > 0) out += ", ";
        out += buffer;
    }
    out += ")";
    return out;
}

// The vector form of Mathf::SmoothDamp: the change is limited in length to
// maxSpeed * smoothTime, and the result stops on the target instead of passing it.
template <class V>
V SmoothDampVector(const V& current, V target, V& currentVelocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const V originalTo = target;
    V change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqDist = change.sqrMagnitude();
    if (sqDist > maxChange * maxChange) change = change / std::sqrt(sqDist) * maxChange;
    target = current - change;

    const V temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    V output = target + (change + temp) * exp;

    if (V::Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = V::zero();
    }
    return output;
}

}  // namespace tessary::math_detail
