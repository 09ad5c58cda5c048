/*
 * Checks a 32-bit xorshift generator against known words and a separate copy of its step. Each
 * draw converts the current state and then steps it, so the seed itself is the first word drawn.
 * Tests also write the state directly to reach edge values.
 */
#include "framework/math/Random32.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

using Pelmo::Random32;

namespace {
uint32_t Step(uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}
} // namespace

TEST(Random32, SeedOneSequence) {
    Random32 random(1);
    EXPECT_EQ(random.Value(), 0.0f);
    EXPECT_EQ(random.x, 270369u); // xorshift step of 1
    const uint32_t expected[] = {270369u, 67634689u, 2647435461u, 307599695u};
    for (uint32_t word : expected) EXPECT_EQ(random.NextRaw(), word);
    EXPECT_EQ(random.x, 2398689233u);
}

TEST(Random32, DrawsReadTheStateBeforeStepping) {
    Random32 random(1000);
    EXPECT_EQ(random.Next(7), static_cast<int>(1000u % 7u));
    EXPECT_EQ(random.x, Step(1000));
    random.Next();
    EXPECT_EQ(random.x, Step(Step(1000)));
    const uint32_t old = random.x;
    EXPECT_EQ(random.Range(-5, 5), -5 + static_cast<int>(old % 10u));
}

TEST(Random32, ValueReachesExactlyOne) {
    Random32 random(1);
    random.x = 0xFFFFFFFFu; // old - 1 = 2³² - 2 rounds up to 2³² as a float
    EXPECT_EQ(random.Value(), 1.0f);
    random.x = 0xFFFFFFFFu;
    EXPECT_EQ(random.Range(2.0f, 3.0f), 3.0f);
    // 0x80000001 - 1 is 2³¹, which is half of 2³², so the draw is 0.5 · 10.
    random.x = 0x80000001u;
    EXPECT_EQ(random.Next(10.0f), 5.0f);
}

TEST(Random32, NegativeSeedIsItsBitPattern) {
    Random32 random(-1);
    EXPECT_EQ(random.x, 0xFFFFFFFFu);
}

// Zero is a fixed point of xorshift and would repeat forever; a set low bit rules it out.
TEST(Random32, SeedZeroTakesAnOddClockWord) {
    Random32 random(0);
    EXPECT_EQ(random.x & 1u, 1u);
}

TEST(Random32, IntegerRangesStayInside) {
    Random32 random(12345);
    for (int i = 0; i < 1000; ++i) {
        const int r = random.Range(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
    }
    // Empty ranges throw, since there would be nothing to take the remainder by.
    EXPECT_THROW(random.Range(4, 4), std::invalid_argument);
    EXPECT_THROW(random.Next(0), std::invalid_argument);
}

TEST(Random32, InsideUnitCircleDrawsTwice) {
    Random32 random(77);
    const uint32_t first = random.x;
    const uint32_t second = Step(first);
    const engine::Vector2 p = random.InsideUnitCircle();
    EXPECT_EQ(random.x, Step(second));
    // The first word gives the angle and the second the radius, whose square root spreads points
    // evenly over the disc's area.
    const float angle = static_cast<float>(first - 1u) * 2.3283064e-10f * 6.2831855f;
    const float radius = std::sqrt(static_cast<float>(second - 1u) * 2.3283064e-10f);
    EXPECT_FLOAT_EQ(p.x, std::cos(angle) * radius);
    EXPECT_FLOAT_EQ(p.y, std::sin(angle) * radius);
    for (int i = 0; i < 1000; ++i) EXPECT_LE(random.InsideUnitCircle().sqrMagnitude(), 1.0f + 1e-6f);
}
