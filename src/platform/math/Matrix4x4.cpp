/*
 * Implements a 4x4 float matrix for column vectors: element access, determinant and inverse,
 * building and splitting of translation, rotation and scale, and projection matrices. The member
 * table turns a row and column into a named field, so indexed access and the copies to and from
 * arrays share one layout. Products, inverses, projections and TRS are worked out in double arrays
 * and rounded to float once, on the way out through FromArray. Rotations pass through the
 * quaternion helpers in math_detail, which TRS uses in one direction and rotation() in the other.
 */
#include "platform/math/Matrix4x4.h"

#include <cmath>
#include <cstdio>

#include "platform/math/RotationDetail.h"
#include "platform/math/VectorDetail.h"

namespace tessary {

namespace {

using MemberTable = float Matrix4x4::*[16];
// Column-major order of the members, so kMembers[row + 4 * column] is m<row><column>.
constexpr MemberTable kMembers = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

// count is exclusive, so 16 admits indices 0 to 15. The table lookups after this do no check of
// their own.
void CheckIndex(int index, int count) {
    if (index < 0 || index >= count) math_detail::ThrowBadIndex("Matrix4x4");
}

// Row-major double copy for the arithmetic below.
void ToArray(const Matrix4x4& m, double (&a)[4][4]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) a[r][c] = m.*kMembers[r + 4 * c];
    }
}

// The only narrowing to float in the array-based arithmetic, so rounding errors don't build up
// between intermediate steps.
Matrix4x4 FromArray(const double (&a)[4][4]) {
    Matrix4x4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m.*kMembers[r + 4 * c] = static_cast<float>(a[r][c]);
    }
    return m;
}

}  // namespace

float Matrix4x4::operator[](int index) const {
    CheckIndex(index, 16);
    // Counts down the columns: index 6 is row 2 of column 1, which is m21.
    return this->*kMembers[index];
}

float& Matrix4x4::operator[](int index) {
    CheckIndex(index, 16);
    return this->*kMembers[index];
}

float Matrix4x4::operator()(int row, int column) const {
    // Row and column are checked separately because a bad pair can still give a valid table slot:
    // (4, 0) would land on index 4 and silently read m01.
    CheckIndex(row, 4);
    CheckIndex(column, 4);
    return this->*kMembers[row + 4 * column];
}

float& Matrix4x4::operator()(int row, int column) {
    CheckIndex(row, 4);
    CheckIndex(column, 4);
    return this->*kMembers[row + 4 * column];
}

Vector4 Matrix4x4::GetColumn(int index) const {
    CheckIndex(index, 4);
    return {(*this)(0, index), (*this)(1, index), (*this)(2, index), (*this)(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
    CheckIndex(index, 4);
    return {(*this)(index, 0), (*this)(index, 1), (*this)(index, 2), (*this)(index, 3)};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    CheckIndex(index, 4);
    for (int r = 0; r < 4; ++r) (*this)(r, index) = column[r];
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    CheckIndex(index, 4);
    for (int c = 0; c < 4; ++c) (*this)(index, c) = row[c];
}

// Uses the exact Equals rather than operator==, so a matrix that is off by one rounding step is
// not the identity.
bool Matrix4x4::isIdentity() const { return Equals(identity()); }

float Matrix4x4::determinant() const {
    double a[4][4];
    ToArray(*this, a);
    // Each s is a 2x2 determinant of the top two rows and each c one of the bottom two, over the
    // column pairs 01, 02, 03, 12, 13, 23 in order of their number.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Each s meets the c of the two columns it leaves out, with the sign of that column split. For
    // a diagonal of 2, 3, 4, 1, s0 is 6 and c5 is 4, the other products vanish, and the result is
    // 24.
    return static_cast<float>(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
}

Matrix4x4 Matrix4x4::inverse() const {
    double a[4][4];
    ToArray(*this, a);
    // 2x2 sub-determinants of the top two and bottom two rows (Laplace expansion).
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero, an infinity or a NaN gives the zero matrix. A small determinant is still
    // inverted: a uniform scale of 0.001 has one of about 1e-9 and passes.
    if (det == 0.0 || !std::isfinite(det)) return zero();
    const double k = 1.0 / det;
    double b[4][4];
    // Transposed cofactors over the determinant. Result columns 0 and 1 combine a top row with the
    // c terms, columns 2 and 3 a bottom row with the s terms. For a translation by 5 along x, s4
    // is -5 and a[2][2] is 1, so b[0][3] becomes -5.
    b[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
    b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
    b[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
    b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
    b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
    b[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
    b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
    b[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
    b[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
    b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
    b[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
    b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
    b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
    b[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
    b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
    b[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
    return FromArray(b);
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r) {
        // Swapping the roles of row and column in the table index does the transpose: m01, at
        // index 4, goes to index 1, m10.
        for (int c = 0; c < 4; ++c) t.*kMembers[c + 4 * r] = this->*kMembers[r + 4 * c];
    }
    return t;
}

Vector3 Matrix4x4::lossyScale() const {
    const Vector3 sx{m00, m10, m20}, sy{m01, m11, m21}, sz{m02, m12, m22};
    // A negative triple product means the basis is mirrored. Lengths can't tell which axis was
    // flipped, so the sign is put on x: Scale(1, -1, 1) reads back as (-1, 1, 1).
    const float sign = Vector3::Dot(Vector3::Cross(sx, sy), sz) < 0.0f ? -1.0f : 1.0f;
    return {sign * sx.magnitude(), sy.magnitude(), sz.magnitude()};
}

Quaternion Matrix4x4::rotation() const {
    const Vector3 s = lossyScale();
    // A collapsed axis leaves no direction to divide out, so the result falls back to identity
    // instead of dividing by zero.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return Quaternion::identity();
    // Dividing by the signed x scale also turns a mirrored basis back into a right-angled one of
    // positive determinant, which the quaternion conversion needs.
    const double m[3][3] = {{m00 / s.x, m01 / s.y, m02 / s.z},
                            {m10 / s.x, m11 / s.y, m12 / s.z},
                            {m20 / s.x, m21 / s.y, m22 / s.z}};
    return math_detail::QuaternionFromMatrix(m);
}

bool Matrix4x4::ValidTRS() const {
    if (m30 != 0.0f || m31 != 0.0f || m32 != 0.0f || m33 != 1.0f) return false;
    const Vector3 cx{m00, m10, m20}, cy{m01, m11, m21}, cz{m02, m12, m22};
    const float lx = cx.magnitude(), ly = cy.magnitude(), lz = cz.magnitude();
    if (lx < 1e-8f || ly < 1e-8f || lz < 1e-8f) return false;
    constexpr float kTolerance = 1e-4f;
    // Scaling the tolerance by both lengths makes this a limit on the cosine between axes,
    // whatever their size. Handedness isn't tested, so mirrored matrices pass.
    return Mathf::Abs(Vector3::Dot(cx, cy)) <= kTolerance * lx * ly &&
           Mathf::Abs(Vector3::Dot(cx, cz)) <= kTolerance * lx * lz &&
           Mathf::Abs(Vector3::Dot(cy, cz)) <= kTolerance * ly * lz;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
    double r[3][3];
    // The quaternion is normalised in here, so its length never leaks into the scale.
    math_detail::MatrixFromQuaternion(q, r);
    const double scale[3] = {s.x, s.y, s.z};
    double a[4][4] = {};
    for (int row = 0; row < 3; ++row) {
        // Scaling whole columns is the same as multiplying by the scale matrix on the right, so
        // the scale acts along the object's own axes before the rotation.
        for (int c = 0; c < 3; ++c) a[row][c] = r[row][c] * scale[c];
    }
    a[0][3] = pos.x;
    a[1][3] = pos.y;
    a[2][3] = pos.z;
    a[3][3] = 1.0;
    return FromArray(a);
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 m = identity();
    m.m03 = v.x;
    m.m13 = v.y;
    m.m23 = v.z;
    return m;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) { return TRS(Vector3::zero(), q, Vector3::one()); }

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 m = identity();
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    return m;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    // Dividing by 360 rather than 180 converts degrees to radians and halves the angle in one
    // step. A fov of 90 gives tan 45 degrees, so f is 1.
    const double f = 1.0 / std::tan(static_cast<double>(fov) * 3.14159265358979323846 / 360.0);
    const double depth = static_cast<double>(zNear) - zFar;
    double a[4][4] = {};
    a[0][0] = f / aspect;
    a[1][1] = f;
    // depth is negative when zNear is less than zFar. With near 1 and far 3, these two entries are
    // -2 and -3: z = -1 gives -1 over w = 1, and z = -3 gives 3 over w = 3, so depth runs from -1
    // to 1.
    a[2][2] = (static_cast<double>(zFar) + zNear) / depth;
    a[2][3] = 2.0 * zFar * zNear / depth;
    // Makes w equal to -z, which is what the later divide uses to shrink distant points.
    a[3][2] = -1.0;
    return FromArray(a);
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    const double w = static_cast<double>(right) - left, h = static_cast<double>(top) - bottom;
    const double d = static_cast<double>(zFar) - zNear;
    double a[4][4] = {};
    // Each axis is scaled to a width of 2 and then centred by column 3. With left 0 and right 10,
    // x is multiplied by 0.2 and moved by -1, so 10 maps to 1. w stays 1.
    a[0][0] = 2.0 / w;
    a[1][1] = 2.0 / h;
    a[2][2] = -2.0 / d;
    a[0][3] = -(static_cast<double>(right) + left) / w;
    a[1][3] = -(static_cast<double>(top) + bottom) / h;
    a[2][3] = -(static_cast<double>(zFar) + zNear) / d;
    a[3][3] = 1.0;
    return FromArray(a);
}

Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
    const double w = static_cast<double>(right) - left, h = static_cast<double>(top) - bottom;
    const double d = static_cast<double>(zFar) - zNear;
    double a[4][4] = {};
    a[0][0] = 2.0 * zNear / w;
    // The off-centre shift sits in the z column, not the translation column, so that it survives
    // the divide by w = -z. It is zero when left equals -right.
    a[0][2] = (static_cast<double>(right) + left) / w;
    a[1][1] = 2.0 * zNear / h;
    a[1][2] = (static_cast<double>(top) + bottom) / h;
    a[2][2] = -(static_cast<double>(zFar) + zNear) / d;
    a[2][3] = -2.0 * zFar * zNear / d;
    a[3][2] = -1.0;
    return FromArray(a);
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector4 v = *this * Vector4(p.x, p.y, p.z, 1.0f);
    // Only an exact zero skips the divide. Points with negative w are divided too, which flips the
    // signs of their coordinates.
    if (v.w == 0.0f) return {v.x, v.y, v.z};
    return {v.x / v.w, v.y / v.w, v.z / v.w};
}

std::string Matrix4x4::ToString() const {
    std::string out;
    char buffer[160];
    for (int r = 0; r < 4; ++r) {
        const Vector4 row = GetRow(r);
        std::snprintf(buffer, sizeof buffer, "%.5f\t%.5f\t%.5f\t%.5f\n", static_cast<double>(row.x),
                      static_cast<double>(row.y), static_cast<double>(row.z), static_cast<double>(row.w));
        // Each row brings its own newline, so the text ends with one as well.
        out += buffer;
    }
    return out;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    double x[4][4], y[4][4], p[4][4];
    ToArray(a, x);
    ToArray(b, y);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // With column vectors the product applies b first and then a. Both operands were
            // copied beforehand, so assigning the result back to one of them is fine.
            p[r][c] = x[r][0] * y[0][c] + x[r][1] * y[1][c] + x[r][2] * y[2][c] + x[r][3] * y[3][c];
        }
    }
    return FromArray(p);
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int c = 0; c < 4; ++c) {
        if (a.GetColumn(c) != b.GetColumn(c)) return false;
    }
    return true;
}

}  // namespace tessary
