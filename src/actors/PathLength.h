#pragma once
#include <vector>

#include "platform/math/Vector3.h"

namespace tessary {

// Sum of the distances between consecutive corners; 0 for fewer than two.
inline float CornerPathLength(const std::vector<Vector3>& corners) {
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
    return length;
}

}  // namespace tessary
