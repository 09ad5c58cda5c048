#include "framework/spline/PerlinNoise.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

using engine::Vector2;

TEST(PerlinNoise, TableOfUnitGradientsFromTheSharedRandomSource) {
    engine::Random::InitState(42);
    PerlinNoise a(0.5f, 4, 16, 512);
    engine::Random::InitState(42);
    PerlinNoise b(0.5f, 4, 16, 512);
    ASSERT_EQ(a.vectorTable.size(), 256u);
    for (size_t i = 0; i < a.vectorTable.size(); ++i) {
        EXPECT_NEAR(a.vectorTable[i].magnitude(), 1, 1e-6f);
        EXPECT_EQ(a.vectorTable[i], b.vectorTable[i]);
    }
    EXPECT_THROW(PerlinNoise(0.5f, 0, 16, 512), std::invalid_argument);
    EXPECT_THROW(PerlinNoise(0.5f, 4, 16, 0), std::invalid_argument);
}

TEST(PerlinNoise, TilesWithThePeriodOfTheTable) {
    PerlinNoise noise(0.5f, 48, 16, 512);
    const float points[][2] = {{3.5f, 7.25f}, {100, -40}, {-0.75f, 300}, {511, 1}};
    for (const auto& p : points) {
        const float v = noise.GetValue(p[0], p[1]);
        EXPECT_NEAR(noise.GetValue(p[0] + 512, p[1]), v, 1e-5f);
        EXPECT_NEAR(noise.GetValue(p[0], p[1] - 1024), v, 1e-5f);
        EXPECT_LE(std::fabs(v), 1.0f);
    }
}

TEST(PerlinNoise, HeightIsZeroOnLatticePointsAndBlendsCorners) {
    // 2×2 table over a world tile of 2: cells of size 1.
    const std::vector<Vector2> table{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    EXPECT_EQ(PerlinNoise::GetHeight(0, 0, table, 2, 2), 0.0f);
    EXPECT_EQ(PerlinNoise::GetHeight(1, 1, table, 2, 2), 0.0f);
    // At (0.5, 0.5) of cell (0, 0): corner values 0.5, 0.5, -0.5 and 0.5 (gradients dotted with the offsets),
    // blended with weight 0.5 along z then x: (0.5 + (-0.5)) / 2 = 0 and (0.5 + 0.5) / 2 = 0.5, then 0.25.
    EXPECT_FLOAT_EQ(PerlinNoise::GetHeight(0.5f, 0.5f, table, 2, 2), 0.25f);
    // Negative coordinates wrap into the tile.
    EXPECT_FLOAT_EQ(PerlinNoise::GetHeight(-1.5f, -1.5f, table, 2, 2), 0.25f);
    // A coordinate a hair below a tile seam rounds onto it instead of reading past the table.
    EXPECT_TRUE(std::isfinite(PerlinNoise::GetHeight(-1e-9f, 0.5f, table, 2, 2)));
    EXPECT_FLOAT_EQ(PerlinNoise::Interpolate(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(PerlinNoise::Interpolate(2, 4, 0.25f), 2 + 2 * (3 * 0.0625f - 2 * 0.015625f));
}
