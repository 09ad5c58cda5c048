#include "framework/spline/LinearEquation.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

using engine::Vector3;

TEST(LinearEquation, SolveTridiagonal) {
    // [2 1 0; 1 3 1; 0 1 2] x = b with x = (1, -1, 2); the first and last padding entries are ignored.
    const std::vector<float> a{99, 2, 1, 1, 3, 1, 1, 2, -99};
    std::vector<float> x;
    LinearEquation::SolveTridiagonal(a, {1, 0, 3}, x);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_FLOAT_EQ(x[0], 1);
    EXPECT_FLOAT_EQ(x[1], -1);
    EXPECT_FLOAT_EQ(x[2], 2);

    std::vector<Vector3> xv;
    LinearEquation::SolveTridiagonal(a, {{1, 2, 0}, {0, 4, 0}, {3, 2, 0}}, xv);
    EXPECT_FLOAT_EQ(xv[1].x, -1);
    // Each component is its own system: b = (2, 4, 2) is solved by (0.5, 1, 0.5).
    EXPECT_FLOAT_EQ(xv[0].y, 0.5f);
    EXPECT_FLOAT_EQ(xv[1].y, 1);
    EXPECT_FLOAT_EQ(xv[2].y, 0.5f);
    EXPECT_FLOAT_EQ(xv[2].z, 0);
    EXPECT_THROW(LinearEquation::SolveTridiagonal(a, {1, 2}, x), std::invalid_argument);
}
