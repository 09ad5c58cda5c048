/*
 * Checks the math helpers for angles, plane geometry, arc walking, projectile distance, camera
 * visibility and price rounding. Most tests run a table of inputs against values worked out by
 * hand. The projectile solver is compared with a brute-force scan instead, and the arc walk is
 * also checked through the step counts it logs, which LogCapture collects.
 */
#include "framework/math/MathUtility.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using engine::Quaternion;
using engine::Vector3;
using namespace Pelmo::MathUtility;

namespace {
constexpr float kPi = 3.1415927f;

// Collects the log lines written while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    // Stderr is silenced so that expected messages don't clutter the test output. The listener
    // captures this, so the object must stay at its address until the destructor removes the
    // listener.
    LogCapture() {
        engine::Log::SetStderrEnabled(false);
        id = engine::Log::AddListener(
            [this](engine::LogLevel, const std::string& message, const std::string&) { lines.push_back(message); });
    }
    ~LogCapture() {
        engine::Log::RemoveListener(id);
        // Turns stderr on whatever its earlier setting was, so an enclosing capture would lose its
        // silence.
        engine::Log::SetStderrEnabled(true);
    }
};
} // namespace

// The two ends swap: π gives -π and -π gives π. Whole turns drop out, so 2π + 1 gives 1. The
// tolerance covers the rounding of float multiples of π.
TEST(MathUtility, NormalizeRadianIsOddAndWrapsToMinusPi) {
    const struct {
        float x, expected;
    } cases[] = {
        {kPi, -kPi},  {-kPi, kPi},  {1.5f * kPi, -0.5f * kPi}, {-1.5f * kPi, 0.5f * kPi},
        {0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f * kPi + 1.0f, 1.0f}, {-(4.0f * kPi + 1.0f), -1.0f},
    };
    for (const auto& k : cases) EXPECT_NEAR(NormalizeRadian(k.x), k.expected, 2e-6f) << "x = " << k.x;
}

// The angle runs from the second argument towards the third, and length doesn't matter. (1, 0, -1)
// has 1 along right and -1 along forward, which gives -π/4.
TEST(MathUtility, CalcProjectedAngleOfTheNegativeAxisIsMinusPi) {
    EXPECT_FLOAT_EQ(CalcProjectedAngle({-1, 0, 0}, Vector3::right(), Vector3::up()), -kPi);
    EXPECT_FLOAT_EQ(CalcProjectedAngle({0, 0, 2}, Vector3::right(), Vector3::forward()), kPi / 2);
    EXPECT_FLOAT_EQ(CalcProjectedAngle({1, 0, -1}, Vector3::right(), Vector3::forward()), -kPi / 4);
}

TEST(MathUtility, CalcInteriorAngleFromSides) {
    // The angle lies opposite the third side, by the law of cosines: (9 + 16 - 25) / 24 = 0, a
    // right angle.
    EXPECT_FLOAT_EQ(CalcInteriorAngle(3, 4, 5), kPi / 2);
    EXPECT_FLOAT_EQ(CalcInteriorAngle(1, 1, 1), kPi / 3);
    EXPECT_FLOAT_EQ(CalcInteriorAngle(1, 1, 3), kPi); // impossible triangle: cosine clamped to -1
    // Clamped at the other end: (4 + 1 - 0) / 4 = 1.25 becomes 1, so the angle is 0.
    EXPECT_FLOAT_EQ(CalcInteriorAngle(2, 1, 0), 0.0f);
}

// For arguments (R, r, d) both results follow 2·(√((R − r)² − d²) + r): half the chord open to the
// cap centres plus one cap radius, doubled.
TEST(MathUtility, CalcCapsuleLengthInCircle) {
    EXPECT_FLOAT_EQ(CalcCapsuleLengthInCircle(5, 1, 0), 10);          // 2·(4 + 1)
    EXPECT_FLOAT_EQ(CalcCapsuleLengthInCircle(6, 1, 3), 2 * (4 + 1)); // √(25 − 9) = 4
}

TEST(MathUtility, IsInFrontOfEdgeOnTheInnerSide) {
    // The inner side of an edge is the side n × (end − begin) points to.
    const Vector3 n = Vector3::up(), begin(0, 0, 0), end(1, 0, 0);
    const Vector3 inward = Vector3::Cross(n, end - begin); // (0, 0, -1)
    EXPECT_TRUE(IsInFrontOfEdge(inward, begin, end, n));
    EXPECT_FALSE(IsInFrontOfEdge(-inward, begin, end, n));
    EXPECT_TRUE(IsInFrontOfEdge({0.5f, 3, 0}, begin, end, n)); // on the edge's plane counts as inside
}

TEST(MathUtility, CalcPointXOnQuadArc) {
    LogCapture log;
    // A distance of 0 takes no step, but the step count is still logged.
    EXPECT_EQ(CalcPointXOnQuadArc(1, 0, 0.1f), 0.0f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "CalcPointXOnQUadArc D=0");

    // A flat curve is a straight line: the walk takes 25 whole steps of 0.1 before reaching 2.55.
    EXPECT_NEAR(CalcPointXOnQuadArc(0, 2.55f, 0.1f), 2.55f, 1e-5f);
    EXPECT_EQ(log.lines.back(), "CalcPointXOnQUadArc D=25");
    // A negative distance walks the other way and mirrors the result.
    EXPECT_NEAR(CalcPointXOnQuadArc(0, -2.55f, 0.1f), -2.55f, 1e-5f);

    // On y = x² the arc from 0 to 1 is (2√5 + asinh 2) / 4 ≈ 1.4789.
    EXPECT_NEAR(CalcPointXOnQuadArc(1, 1.4789429f, 0.001f), 1.0f, 1e-3f);

    try {
        // At 0.1 per step this distance needs about 10000 steps, which overruns the walk's limit
        // and throws.
        CalcPointXOnQuadArc(0, 1000, 0.1f);
        FAIL() << "expected Infinite Loop";
    } catch (const std::runtime_error& e) { EXPECT_STREQ(e.what(), "Infinite Loop"); }
}

// With equal velocities and no acceleration the gap never changes, so no time is better than
// another. The solver overwrites the 5 in t with 0 and returns 3² + 4² = 25.
TEST(MathUtility, CalcClosestProjectileWithoutRelativeMotionKeepsTheCurrentDistance) {
    float t = 5;
    const float d = CalcClosestProjectileSqDistance(t, {1, 2, 3}, {1, 1, 0}, {0, 0, 0}, {4, 6, 3}, {1, 1, 0});
    EXPECT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(d, 25.0f);
}

TEST(MathUtility, CalcClosestProjectileMatchesDenseSampling) {
    const struct {
        Vector3 p0, v0, a0, p1, v1;
    } cases[] = {
        {{0, 0, 0}, {10, 10, 0}, {0, -9.81f, 0}, {30, 0, 0}, {0, 0, 0}}, // a ball lobbed at a standing target
        {{0, 1, 0}, {0, 12, 5}, {0, -9.81f, 0}, {0, 0, 20}, {0, 0, 2}},  // a moving target
        {{-5, 0, 0}, {1, 0, 0}, {0, 0, 0}, {5, 1, 0}, {-1, 0, 0}},       // no acceleration: quadratic case
        {{0, 0, 0}, {0, 0, 0}, {0, -9.81f, 0}, {0, -50, 3}, {0, 0, 0}},  // dropped past a point
    };
    for (const auto& k : cases) {
        float t;
        const float d = CalcClosestProjectileSqDistance(t, k.p0, k.v0, k.a0, k.p1, k.v1);
        // The returned distance has to be the one at the returned time, not just a close minimum.
        EXPECT_FLOAT_EQ(d, CalcProjectileSqDistance(k.p0, k.v0, k.a0, k.p1, k.v1, t));
        float bestT = 0, best = 1e30f;
        // Negative times are scanned too, because the solver minimizes over the whole time line,
        // past included.
        for (int i = -20000; i <= 20000; ++i) {
            const float s = i * 0.001f;
            const float q = CalcProjectileSqDistance(k.p0, k.v0, k.a0, k.p1, k.v1, s);
            // The strict comparison keeps the earliest of equal minima. In the dropped case the
            // distance depends only on t², so there are two at opposite times, and the negative
            // one is expected.
            if (q < best) best = q, bestT = s;
        }
        EXPECT_NEAR(d, best, 1e-3f * (1 + best));
        EXPECT_NEAR(t, bestT, 2e-2f);
    }
}

TEST(MathUtility, VisibleUsesTheLooseSideTests) {
    Pelmo::CameraView camera;
    // Puts the camera at z = -10 facing +z, so depth is z + 10. The origin has depth 10, where the
    // sides lie at y = ±10 and x = ±20.
    camera.worldToCamera = engine::Matrix4x4::TRS({0, 0, -10}, Quaternion::identity(), Vector3::one()).inverse();
    camera.fieldOfView = 90; // tan(45°) = 1: the side planes are x = ±z·aspect, y = ±z
    camera.aspect = 2;
    camera.nearClipPlane = 1;
    camera.farClipPlane = 100;
    const struct {
        Vector3 center;
        float radius;
        bool visible;
    } cases[] = {
        {{0, 0, 0}, 0.5f, true},     {{0, 0, -10.5f}, 0.4f, false}, // behind the near plane by more than the radius
        {{0, 0, -9.5f}, 0.6f, true},                                // z = 0.5 > near − radius = 0.4
        {{0, 0, 91}, 0.5f, false},                                  // beyond far + radius
        {{0, 10.9f, 0}, 1, true},                                   // z·t − y = −0.9 > −1
        {{0, 11.1f, 0}, 1, false},   {{20.9f, 0, 0}, 1, true},      // w = 20, w − x = −0.9
        {{-21.1f, 0, 0}, 1, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(Visible(camera, k.center, k.radius), k.visible)
            << k.center.x << "," << k.center.y << "," << k.center.z << " r " << k.radius;
}

// The order is the highest power kept; 0 or a negative order leaves just the leading 1.
TEST(MathUtility, ApproxExpIsTheTaylorPolynomial) {
    const struct {
        double x;
        int order;
        double expected;
    } cases[] = {
        {1, 2, 2.5}, {1, 0, 1}, {5, -3, 1}, {2, 1, 3}, {2, 3, 1 + 2 + 2 + 8.0 / 6}, {0, 4, 1}, {-1, 2, 0.5},
    };
    for (const auto& k : cases) EXPECT_DOUBLE_EQ(ApproxExp(k.x, k.order), k.expected) << k.x << " order " << k.order;
    EXPECT_NEAR(ApproxExp(1, 20), std::exp(1.0), 1e-15);
}

TEST(MathUtility, RoundForMoneyKeepsTwoSignificantDigits) {
    const struct {
        double x, expected;
    } cases[] = {
        {1234, 1200.0000000000002},
        {999, 1000},
        {0, 0},
        {1250, 1200.0000000000002},
        {1350, 1300},
        {250, 250},
        {100, 100},
        {12.5, 13},
        {99.5, 99},
        {-1234, -1200.0000000000002},
    };
    // The comparison is exact, so the trailing 2 in 1200.0000000000002 is part of the expected
    // result. Halves go either way: 12.5 gives 13, but 1250 gives 1200.
    for (const auto& k : cases) EXPECT_EQ(RoundForMoney(k.x), k.expected) << "x = " << k.x;
}

TEST(MathUtility, EarnValueOfTheEconomyExample) {
    // baseValue 100, inflationRatio 0.1, order 2, level 10: 100 × (1 + 1 + 0.5).
    EXPECT_DOUBLE_EQ(RoundForMoney(100 * ApproxExp(0.1 * 10, 2)), 250);
    // At level 0 the polynomial is 1, so the base value comes through unchanged.
    EXPECT_DOUBLE_EQ(RoundForMoney(100 * ApproxExp(0.1 * 0, 2)), 100);
}
