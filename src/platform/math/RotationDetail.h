#pragma once
// Rotation internals shared by Quaternion and Matrix4x4 (not part of the public API).
#include "platform/math/Quaternion.h"

namespace tessary::math_detail {

// Unit quaternion of the orthonormal rotation matrix m[row][column].
Quaternion QuaternionFromMatrix(const double (&m)[3][3]);
// Rotation matrix m[row][column] of q (normalised first).
void MatrixFromQuaternion(const Quaternion& q, double (&m)[3][3]);

}  // namespace tessary::math_detail
