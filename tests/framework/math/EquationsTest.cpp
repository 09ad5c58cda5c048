#include "framework/math/Equations.h"

#include <cmath>

#include <gtest/gtest.h>

using Pelmo::Equations::kNoRoot;
using Pelmo::Equations::SolveCubic;
using Pelmo::Equations::SolveQuadratic;

TEST(Equations, NoRootSentinelIsMostNegativeFloat) { EXPECT_EQ(kNoRoot, -3.4028235e38f); }

struct QuadraticCase {
    float a, b, c;
    int count;
    float x0, x1;
};

TEST(Equations, SolveQuadraticCountsAndOrder) {
    const QuadraticCase cases[] = {
        {1, 0, -4, 2, -2, 2},           // b = 0 takes -sqrt(D): the negative root first
        {0, 0, 5, 0, kNoRoot, kNoRoot}, // no equation at all
        {1, 2, 1, 2, -1, -1},           // double root counts twice
        {0, 2, -6, 1, 3, kNoRoot},      // linear
        {1, 0, 1, 0, kNoRoot, kNoRoot}, // negative discriminant
        {1, -3, 2, 2, 2, 1},            // b < 0 takes +sqrt(D): (3 + 1) / 2 first
        {2, 3, 1, 2, -1, -0.5f},        // b > 0 takes -sqrt(D): (-1 - 3) / 4 first
        {1, 0, 0, 2, 0, 0},             // x² = 0: the double root 0, not 0/0
    };
    for (const QuadraticCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << "x² + " << k.b << "x + " << k.c);
        float x0 = 123, x1 = 123;
        EXPECT_EQ(SolveQuadratic(x0, x1, k.a, k.b, k.c), k.count);
        EXPECT_FLOAT_EQ(x0, k.x0);
        EXPECT_FLOAT_EQ(x1, k.x1);
    }
}

struct CubicCase {
    float a, b, c, d;
    int count;
};

// Each root the solver reports must be a root of the expanded polynomial.
TEST(Equations, SolveCubicRootsSatisfyThePolynomial) {
    const CubicCase cases[] = {
        {1, -6, 11, -6, 3},  // (x-1)(x-2)(x-3)
        {2, -4, -22, 24, 3}, // 2(x-1)(x+3)(x-4)
        {1, 1, 1, 1, 1},     // (x+1)(x²+1)
        {1, -3, 3, -1, 3},   // (x-1)³
        {0.5f, 0, -2, 0, 3}, // 0.5x(x-2)(x+2)
    };
    for (const CubicCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << "x³ + " << k.b << "x² + " << k.c << "x + " << k.d);
        float x[3];
        const int count = SolveCubic(x[0], x[1], x[2], k.a, k.b, k.c, k.d, 0.01f); // the closest-approach epsilon
        ASSERT_EQ(count, k.count);
        for (int i = 0; i < 3; ++i) {
            if (i >= count) {
                EXPECT_EQ(x[i], kNoRoot);
                continue;
            }
            const double r = x[i];
            const double value = ((k.a * r + k.b) * r + k.c) * r + k.d;
            EXPECT_NEAR(value, 0.0, 1e-3) << "root " << r;
        }
    }
}

TEST(Equations, SolveCubicDistinctRootsAreAllFound) {
    float x[3];
    ASSERT_EQ(SolveCubic(x[0], x[1], x[2], 1, -6, 11, -6, 1e-3f), 3);
    std::sort(x, x + 3);
    EXPECT_NEAR(x[0], 1, 1e-4);
    EXPECT_NEAR(x[1], 2, 1e-4);
    EXPECT_NEAR(x[2], 3, 1e-4);
}

// With p = 0 the second cube-root operand is 0 up to the float error of the half turn (sin π ≠ 0 in floats);
// its cube root shifts the root by a few thousandths. Callers rely on this single-precision behaviour.
TEST(Equations, SolveCubicWithoutLinearTermKeepsTheHalfTurnError) {
    float x0, x1, x2;
    ASSERT_EQ(SolveCubic(x0, x1, x2, 1, 0, 0, -8, 0.01f), 1);
    EXPECT_NEAR(x0, 2.0f, 0.01f);
    EXPECT_NE(x0, 2.0f);
    EXPECT_EQ(x1, kNoRoot);
}

TEST(Equations, SolveCubicWithTinyLeadingTermIsTheQuadratic) {
    float x0, x1, x2 = 0;
    EXPECT_EQ(SolveCubic(x0, x1, x2, 0.001f, 1, 0, -4, 0.01f), 2);
    EXPECT_FLOAT_EQ(x0, -2);
    EXPECT_FLOAT_EQ(x1, 2);
    EXPECT_EQ(x2, kNoRoot);
}
