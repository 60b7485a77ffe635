/*
 * Tests the 4x4 matrix from its storage layout up to a full camera pipeline. Matrices are stored
 * by column and act on column vectors, so in a product the rightmost factor applies first.
 * Inverses, determinants and projections are checked by mapping known points or multiplying back
 * to identity. Placement matrices look along +z, whereas the projections expect a view looking
 * along -z; the last test joins the two with a z flip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/math/MathTestUtil.h"
#include "platform/math/Matrix4x4.h"

namespace tessary {
namespace {

using test::SameRotation;
using test::VecNear;

::testing::AssertionResult MatNear(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
    // The linear index counts down the columns, so a reported element i is row i % 4, column i /
    // 4. The first mismatch ends the comparison and prints both matrices.
    for (int i = 0; i < 16; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i] << "\n"
                                                 << a.ToString() << "vs\n"
                                                 << b.ToString();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(MathMatrix4x4, StorageIsColumnMajor) {
    Matrix4x4 m;
    m.m01 = 5.0f;  // row 0, column 1
    m.m30 = 7.0f;
    // The index is row + 4 * column: m01 lands at 0 + 4 = 4 and m30 at 3.
    EXPECT_EQ(m[4], 5.0f);
    EXPECT_EQ(m(0, 1), 5.0f);
    EXPECT_EQ(m[3], 7.0f);
    EXPECT_TRUE(m.GetColumn(1).Equals(Vector4(5, 0, 0, 0)));
    EXPECT_TRUE(m.GetRow(3).Equals(Vector4(7, 0, 0, 0)));
    m.SetRow(2, Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.m23, 4.0f);
    // This also overwrites m23, which is why the row is checked before the column is set.
    m.SetColumn(3, Vector4(9, 8, 7, 6));
    EXPECT_EQ(m.m13, 8.0f);
    EXPECT_EQ(m(3, 3), 6.0f);
    EXPECT_THROW(m[16], std::out_of_range);
    EXPECT_THROW(m(0, 4), std::out_of_range);
    EXPECT_THROW(m.GetRow(-1), std::out_of_range);
}

TEST(MathMatrix4x4, TRSTimesItsInverseIsIdentity) {
    struct Case {
        Vector3 pos, euler, scale;
    };
    // The rows include a pitch of 89 and of exactly 90, a mirrored axis and a scale of 0.01, where
    // an inverse or decomposition is most likely to go wrong.
    const Case cases[] = {{{1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
                          {{-4, 0.5f, 10}, {30, 60, 90}, {2, 2, 2}},
                          {{0, 0, 0}, {-45, 170, 10}, {0.5f, 3, 1}},
                          {{100, -50, 7}, {89, 1, -120}, {1, -1, 2}},
                          {{3, 3, 3}, {90, 45, 0}, {0.01f, 5, 1}}};
    for (const Case& c : cases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, Quaternion::Euler(c.euler), c.scale);
        // Multiplying from both sides confirms a true two-sided inverse, through the member and
        // the static form.
        EXPECT_TRUE(MatNear(m.inverse() * m, Matrix4x4::identity(), 1e-4f)) << c.euler.ToString();
        EXPECT_TRUE(MatNear(m * Matrix4x4::Inverse(m), Matrix4x4::identity(), 1e-4f)) << c.euler.ToString();
        // Rotation has determinant 1 and translation adds nothing, so only the scales remain: 1 *
        // -1 * 2 = -2 for the mirrored row.
        EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-4f);
        EXPECT_TRUE(m.ValidTRS());
    }
    EXPECT_TRUE(Matrix4x4::zero().inverse().Equals(Matrix4x4::zero()));  // singular
}

TEST(MathMatrix4x4, TRSScalesThenRotatesThenMoves) {
    const Quaternion q = Quaternion::Euler(0, 90, 0);
    const Matrix4x4 m = Matrix4x4::TRS(Vector3(10, 0, 0), q, Vector3(2, 1, 1));
    // (1, 0, 0) scaled to (2, 0, 0), yawed right 90 degrees to (0, 0, -2), moved by 10 on x.
    EXPECT_TRUE(VecNear(m.MultiplyPoint3x4(Vector3(1, 0, 0)), Vector3(10, 0, -2), 1e-5f));
    // Directions skip the translation, so the result is the point above without the 10 on x.
    EXPECT_TRUE(VecNear(m.MultiplyVector(Vector3(1, 0, 0)), Vector3(0, 0, -2), 1e-5f));
    EXPECT_TRUE(MatNear(
        m, Matrix4x4::Translate({10, 0, 0}) * Matrix4x4::Rotate(q) * Matrix4x4::Scale({2, 1, 1}), 1e-6f));
    EXPECT_TRUE(VecNear(m.GetPosition(), Vector3(10, 0, 0), 0));
    EXPECT_TRUE(VecNear(m.lossyScale(), Vector3(2, 1, 1), 1e-5f));
    EXPECT_TRUE(SameRotation(m.rotation(), q, 1e-3f));
    // One negative scale makes the determinant negative, which alone cannot tell which axis was
    // flipped. With the flip on x, scale and rotation both come back as they were put in.
    const Matrix4x4 mirrored = Matrix4x4::TRS(Vector3::zero(), q, Vector3(-2, 1, 1));
    EXPECT_TRUE(VecNear(mirrored.lossyScale(), Vector3(-2, 1, 1), 1e-5f));
    EXPECT_TRUE(SameRotation(mirrored.rotation(), q, 1e-3f));
}

TEST(MathMatrix4x4, TransposeDeterminantAndProduct) {
    // The constructor takes columns, so the first row reads 1, 0, 2, 0. The last column is (0, 0,
    // 0, 1), which reduces the determinant to that of the upper 3x3.
    const Matrix4x4 m({1, 2, 3, 4}, {0, 1, 5, 6}, {2, 0, 1, 7}, {0, 0, 0, 1});
    const Matrix4x4 t = m.transpose();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
    }
    // Upper 3x3 (rows) [1 0 2; 2 1 0; 3 5 1]: 1(1-0) - 0 + 2(10-3) = 15.
    EXPECT_FLOAT_EQ(m.determinant(), 15.0f);
    EXPECT_FLOAT_EQ(Matrix4x4::Determinant(t), 15.0f);
    const Matrix4x4 p = m * Matrix4x4::identity();
    EXPECT_TRUE(p.Equals(m));
    // Multiplying by all ones gives the row sums, for example 3 + 5 + 1 + 0 = 9 for the third row.
    const Vector4 v = m * Vector4(1, 1, 1, 1);
    EXPECT_TRUE(v.Equals(Vector4(3, 3, 9, 18)));
    EXPECT_TRUE(Matrix4x4::identity().isIdentity());
    EXPECT_FALSE(m.isIdentity());
}

TEST(MathMatrix4x4, PerspectiveMapsTheFrustumToClipCube) {
    const float fov = 60, aspect = 16.0f / 9.0f, n = 0.3f, f = 1000.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, n, f);
    // This is half the visible height at distance 1. Times the depth, it gives the top edge at
    // that depth, which must land on y = 1.
    const float halfH = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    // View space looks down -z.
    EXPECT_TRUE(VecNear(p.MultiplyPoint({0, 0, -n}), Vector3(0, 0, -1), 1e-4f));
    EXPECT_TRUE(VecNear(p.MultiplyPoint({0, 0, -f}), Vector3(0, 0, 1), 1e-3f));
    EXPECT_TRUE(VecNear(p.MultiplyPoint({0, halfH * n, -n}), Vector3(0, 1, -1), 1e-4f));
    EXPECT_TRUE(
        VecNear(Vector2(p.MultiplyPoint({aspect * halfH * 10, -halfH * 10, -10})), Vector2(1, -1), 1e-4f));
    // The divide by w: a point twice as far is half as far from the centre on screen.
    const Vector3 a = p.MultiplyPoint({1, 1, -5}), b = p.MultiplyPoint({1, 1, -10});
    EXPECT_NEAR(b.x, a.x / 2, 1e-5f);
    EXPECT_NEAR(b.y, a.y / 2, 1e-5f);
    // Without the divide, w is the view depth.
    EXPECT_NEAR((p * Vector4(1, 1, -5, 1)).w, 5.0f, 1e-5f);
    // Frustum takes its edges on the near plane, hence the factor n. A symmetric frustum must
    // equal the perspective matrix.
    EXPECT_TRUE(MatNear(
        Matrix4x4::Frustum(-aspect * halfH * n, aspect * halfH * n, -halfH * n, halfH * n, n, f), p, 1e-4f));
}

TEST(MathMatrix4x4, OrthoMapsTheBoxToClipCube) {
    // Near and far are distances along -z, so the box spans z from -1 to -11 and its middle, -6,
    // maps to 0.
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 1, 11);
    EXPECT_TRUE(VecNear(o.MultiplyPoint({-4, -3, -1}), Vector3(-1, -1, -1), 1e-5f));
    EXPECT_TRUE(VecNear(o.MultiplyPoint({4, 3, -11}), Vector3(1, 1, 1), 1e-5f));
    EXPECT_TRUE(VecNear(o.MultiplyPoint({2, 0, -6}), Vector3(0.5f, 0, 0), 1e-5f));
    const Matrix4x4 offCentre = Matrix4x4::Ortho(0, 800, 0, 600, -1, 1);
    // 400 is the middle of 0 to 800, and 150 is a quarter of 600: 2 * 0.25 - 1 = -0.5.
    EXPECT_TRUE(VecNear(offCentre.MultiplyPoint({400, 150, 0}), Vector3(0, -0.5f, 0), 1e-5f));
}

TEST(MathMatrix4x4, LookAtPlacesAndOrients) {
    const Vector3 from(1, 2, 3), to(1, 2, 10);
    const Matrix4x4 m = Matrix4x4::LookAt(from, to, Vector3::up());
    // LookAt yields a placement from local to world space, not a view matrix: the local origin
    // goes to from, and 7 units along local +z reach the target.
    EXPECT_TRUE(VecNear(m.MultiplyPoint3x4(Vector3::zero()), from, 1e-6f));
    EXPECT_TRUE(VecNear(m.MultiplyPoint3x4(Vector3(0, 0, 7)), to, 1e-5f));
    const Matrix4x4 side = Matrix4x4::LookAt(Vector3::zero(), Vector3(5, 0, 0), Vector3::up());
    EXPECT_TRUE(VecNear(side.MultiplyVector(Vector3::forward()), Vector3::right(), 1e-5f));
    EXPECT_TRUE(VecNear(side.MultiplyVector(Vector3::right()), Vector3::back(), 1e-5f));
}

TEST(MathMatrix4x4, WorldToScreenRoundTripThroughAView) {
    // A camera at (0, 1, -10) looking at the origin: world -> view (z flipped) -> clip and back.
    const Matrix4x4 camera = Matrix4x4::TRS({0, 1, -10}, Quaternion::identity(), Vector3::one());
    // The flip stands on the left so that it applies after the move into camera space. Without it,
    // points in front of the camera would have positive z and fall behind the projection.
    const Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * camera.inverse();
    const Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.1f, 100);
    const Matrix4x4 viewProj = proj * view;
    const Vector3 world(2, 3, 5);
    // In view space the point is (2, 2, -15), which gives about (0.15, 0.23) on screen.
    const Vector3 ndc = viewProj.MultiplyPoint(world);
    EXPECT_LT(std::abs(ndc.x), 1.0f);
    EXPECT_GT(ndc.y, 0.0f);  // above the camera height
    // MultiplyPoint divides by w, and the way back relies on it because the inverse projection
    // does not return w = 1.
    EXPECT_TRUE(VecNear(viewProj.inverse().MultiplyPoint(ndc), world, 1e-3f));
}

}  // namespace
}  // namespace tessary
