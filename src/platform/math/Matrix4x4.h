#pragma once
// 4x4 matrix for column vectors (p' = M * p). Element mRC is row R, column C; storage
// and operator[] are column-major (index = row + 4 * column), as engines lay them out.
//
// Projection matrices follow the OpenGL clip convention: view space looks down -z
// (right-handed, as a camera's world-to-camera matrix is Scale(1, 1, -1) * inverse of
// its left-handed local-to-world), clip depth runs from -1 at the near plane to +1 at
// the far plane, and MultiplyPoint's divide by w gives normalised device coordinates
// in [-1, 1]^3 for points inside the frustum.
#include <string>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace tessary {

struct Matrix4x4 {
    // Column-major member order.
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

    // The zero matrix.
    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                        const Vector4& column3)
        : m00(column0.x),
          m10(column0.y),
          m20(column0.z),
          m30(column0.w),
          m01(column1.x),
          m11(column1.y),
          m21(column1.z),
          m31(column1.w),
          m02(column2.x),
          m12(column2.y),
          m22(column2.z),
          m32(column2.w),
          m03(column3.x),
          m13(column3.y),
          m23(column3.z),
          m33(column3.w) {}

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity() { return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; }

    // Element access; throws std::out_of_range for indices outside 0..15 / 0..3.
    float operator[](int index) const;
    float& operator[](int index);
    float operator()(int row, int column) const;
    float& operator()(int row, int column);
    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);
    void SetRow(int index, const Vector4& row);
    Vector3 GetPosition() const { return {m03, m13, m23}; }

    bool isIdentity() const;
    float determinant() const;
    // Inverse by cofactors; the zero matrix when the determinant is 0.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    // Rotation part of a TRS matrix (scale divided out).
    Quaternion rotation() const;
    // Length of each basis column (sign of a mirroring scale is not recovered).
    Vector3 lossyScale() const;
    // True when the upper 3x3 is rotation times non-zero scale and the last row is (0, 0, 0, 1).
    bool ValidTRS() const;

    static float Determinant(const Matrix4x4& m) { return m.determinant(); }
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }

    // Translation * Rotation * Scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s);
    void SetTRS(const Vector3& pos, const Quaternion& q, const Vector3& s) { *this = TRS(pos, q, s); }
    static Matrix4x4 Translate(const Vector3& vector);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& vector);
    // OpenGL-style perspective: fov is the vertical field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Object-to-world matrix of something at `from` whose z axis looks at `to`
    // (TRS(from, LookRotation(to - from, up), one)); not a view matrix.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);

    // Full transform with the perspective divide by w (w = 0 leaves the point undivided).
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform: ignores the last row.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                m20 * p.x + m21 * p.y + m22 * p.z + m23};
    }
    // Direction transform: ignores translation and the last row.
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                m20 * v.x + m21 * v.y + m22 * v.z};
    }

    constexpr bool Equals(const Matrix4x4& o) const {
        return m00 == o.m00 && m10 == o.m10 && m20 == o.m20 && m30 == o.m30 && m01 == o.m01 && m11 == o.m11 &&
               m21 == o.m21 && m31 == o.m31 && m02 == o.m02 && m12 == o.m12 && m22 == o.m22 && m32 == o.m32 &&
               m03 == o.m03 && m13 == o.m13 && m23 == o.m23 && m33 == o.m33;
    }
    // Rows, each "a\tb\tc\td" with five decimals, separated by newlines.
    std::string ToString() const;

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
        return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
    }
    // Approximate, column by column with the Vector4 rule.
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

}  // namespace tessary
