/*
 * Checks number texts: Fixed keeps a given count of decimals in each component and names NaN and
 * infinities, while Shortest prints 0.1f as 0.1, without the float's extra digits.
 */
#include "framework/math/TextFormat.h"

#include <cmath>

#include <gtest/gtest.h>

#include "framework/math/Complex.h"

using namespace Pelmo::TextFormat;

TEST(TextFormat, FixedAndShortestTexts) {
    EXPECT_EQ(Fixed(1.23456, 4), "1.2346");
    EXPECT_EQ(Fixed(-0.5, 1), "-0.5");
    EXPECT_EQ(Fixed(engine::Vector3(1, -2, 0.126f), 2), "(1.00, -2.00, 0.13)");
    EXPECT_EQ(Fixed(engine::Quaternion(0, 0, 0, 1), 4), "(0.0000, 0.0000, 0.0000, 1.0000)");
    EXPECT_EQ(Fixed(NAN, 4), "NaN");
    EXPECT_EQ(Fixed(-INFINITY, 4), "-Infinity");
    EXPECT_EQ(Shortest(0.1f), "0.1");
    EXPECT_EQ(Shortest(3.1415927f), "3.1415927");
    EXPECT_EQ(Pelmo::ComplexD(1.23456, -2).ToString(), "(1.235, -2.000)");
}
