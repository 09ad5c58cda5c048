/*
 * Pins down the conventions of the vector, quaternion, matrix, plane and colour types: the order
 * of rotations, the direction of the axes, the cut-off for tiny vectors and the rounding of
 * colours. Most checks apply an operation to a known vector and compare within a small tolerance.
 * The last test is stricter and demands exact equality with sums written out entry by entry, over
 * random but repeatable input.
 */
#include <cmath>

#include <random>

#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace engine {
namespace {

// Compares each component on its own, so a failure shows which axis is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, v, expected;
    } cases[] = {
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        {{90, 90, 0}, Vector3::forward(), Vector3::down()}, // x first, then y: down stays down
        {{0, 90, 90}, Vector3::right(), Vector3::up()},     // z first, then y: up stays up
    };
    for (const Case& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.v, c.expected);
}

TEST(Math, EulerAnglesRoundTrip) {
    for (Vector3 e : {Vector3(30, 60, 10), Vector3(350, 200, 5), Vector3(0, 0, 0)}) {
        Quaternion q = Quaternion::Euler(e);
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        // q and -q are the same rotation, so the size of the dot product is compared with 1. The
        // Euler angles themselves may come back as a different but equivalent triple.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Math, LookAndFromToRotations) {
    ExpectNear(Quaternion::LookRotation(Vector3(1, 0, 1)) * Vector3::forward(), Vector3(1, 0, 1).normalized());
    // A forward along the up vector still looks where it is asked to, without NaNs.
    Quaternion degenerate = Quaternion::LookRotation(Vector3::up(), Vector3::up());
    ExpectNear(degenerate * Vector3::forward(), Vector3::up());
    // A zero forward gives no direction to look in, and the result is then the identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3()), Quaternion::identity());

    // The second pair is exactly opposite, where the cross product is zero and gives no rotation
    // axis; the third has vectors that are not of unit length.
    for (auto [from, to] :
         {std::pair{Vector3(1, 0, 0), Vector3(0, 0, 1)}, std::pair{Vector3(0, 1, 0), Vector3(0, -1, 0)},
          std::pair{Vector3(1, 2, 3), Vector3(-3, 1, 0.5f)}}) {
        ExpectNear(Quaternion::FromToRotation(from, to) * from.normalized(), to.normalized());
    }
    ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
}

TEST(Math, NormalisingTinyVectorsGivesZero) {
    // Lengths up to and including 1e-5 count as zero, and 2e-5 is already normalised. Changing the
    // comparison to exclude 1e-5 itself would break the second line.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3());
    EXPECT_EQ(Vector3(1e-5f, 0, 0).normalized(), Vector3());
    ExpectNear(Vector3(2e-5f, 0, 0).normalized(), Vector3(1, 0, 0));
    EXPECT_EQ(Vector2(0, 1e-6f).normalized(), Vector2());
}

TEST(Math, MatrixAndPlane) {
    // Rotation together with unequal scale makes the inverse more than a transpose, so a shortcut
    // that holds for pure rotations fails here.
    Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(2, 1, 0.5f));
    Vector3 p(0.3f, -4, 7);
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f);
    // A direction is scaled and rotated but not moved: (1, 0, 0) is scaled to (2, 0, 0), then
    // turned, and the translation must not show.
    ExpectNear(m.MultiplyVector(Vector3::right()), Quaternion::Euler(10, 20, 30) * Vector3(2, 0, 0));
    Matrix4x4 t = m.transpose().transpose();
    ExpectNear(t.MultiplyPoint3x4(p), m.MultiplyPoint3x4(p));

    Plane plane(Vector3(0, 2, 0), Vector3(0, 1, 0)); // y = 1, normal normalised
    // The normal (0, 2, 0) is shortened to unit length first, so the height 3 above the plane y =
    // 1 gives 2 and not 4.
    EXPECT_FLOAT_EQ(plane.GetDistanceToPoint(Vector3(5, 3, 0)), 2.0f);
    EXPECT_TRUE(plane.GetSide(Vector3(0, 1.5f, 0)));
    EXPECT_FALSE(plane.GetSide(Vector3(0, 0.5f, 0)));
}

TEST(Math, Color32RoundTrip) {
    Color c(1.0f, 0.5f, 0.0f, 0.25f);
    Color32 b = c;
    // Channels are scaled by 255 and rounded to the nearest: 0.5 gives 127.5 and then 128, 0.25
    // gives 63.75 and then 64.
    EXPECT_EQ(b.r, 255);
    EXPECT_EQ(b.g, 128);
    EXPECT_EQ(b.b, 0);
    EXPECT_EQ(b.a, 64);
}

// The matrix code works on whole columns; every entry must still come out as the one-entry-at-a-time sums
// give it (the transforms' poses, and with them every replay, depend on the last bits).
TEST(Math, MatrixSumsAreTheScalarOnesToTheLastBit) {
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> any(-3, 3);
    auto quaternion = [&] { return Quaternion(any(rng), any(rng), any(rng), any(rng)).normalized(); };
    auto vector = [&] { return Vector3(any(rng), any(rng), any(rng)); };
    for (int i = 0; i < 200; ++i) {
        // Each third round uses a scale of one, starting with the first; the others draw a random
        // scale that may be negative.
        const Vector3 t = vector(), s = i % 3 ? vector() : Vector3::one(), p = vector();
        const Quaternion q = quaternion();
        const Matrix4x4 m = Matrix4x4::TRS(t, q, s);
        // The expected columns are the scaled axes turned by the quaternion, one at a time.
        const Vector3 columns[3] = {q * Vector3(s.x, 0, 0), q * Vector3(0, s.y, 0), q * Vector3(0, 0, s.z)};
        for (int c = 0; c < 3; ++c) { EXPECT_EQ(m.GetColumn(c), Vector4(columns[c], 0)); }
        EXPECT_EQ(m.GetColumn(3), Vector4(t, 1));

        const Matrix4x4 n = Matrix4x4::TRS(vector(), quaternion(), vector());
        const Matrix4x4 product = m * n;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(product(row, col), m(row, 0) * n(0, col) + m(row, 1) * n(1, col) + m(row, 2) * n(2, col) +
                                                 m(row, 3) * n(3, col));
        const Vector3 point = m.MultiplyPoint3x4(p), direction = m.MultiplyVector(p);
        for (int row = 0; row < 3; ++row) {
            // The order of the additions matters here: float sums are not associative, and these
            // comparisons allow no tolerance.
            EXPECT_EQ(point[row], m(row, 0) * p.x + m(row, 1) * p.y + m(row, 2) * p.z + m(row, 3));
            EXPECT_EQ(direction[row], m(row, 0) * p.x + m(row, 1) * p.y + m(row, 2) * p.z);
        }
    }
}

} // namespace
} // namespace engine
