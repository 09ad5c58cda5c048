#include "framework/spline/PerlinNoise.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "framework/math/Random32.h"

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

TEST(PerlinNoise, TableFromTheCallersGeneratorIgnoresTheSharedSource) {
    engine::Random::InitState(1);
    Pelmo::Random32 first(77);
    PerlinNoise a(0.5f, 4, 16, 512, first);
    engine::Random::InitState(2);
    Pelmo::Random32 second(77);
    PerlinNoise b(0.5f, 4, 16, 512, second);
    EXPECT_EQ(a.vectorTable, b.vectorTable);
    Pelmo::Random32 other(78);
    EXPECT_NE(PerlinNoise(0.5f, 4, 16, 512, other).vectorTable, a.vectorTable);
}

TEST(PerlinNoise, ValueIsTheWeightedMeanOfEveryOctave) {
    PerlinNoise noise(0.6f, 48, 16, 500);
    // Whole coordinates reach the lattice after a few octaves, fine fractions only late or never.
    const float points[][2] = {{3, 8}, {-64, 1152.5f}, {3.7f, 101.13f}, {0, 0.1f}, {1e-3f, -77.7f}, {0, 0}};
    for (const auto& p : points) {
        float sum = 0, weights = 0, frequency = 1, weight = 1;
        for (int k = 0; k < 48; ++k) {
            sum += weight * PerlinNoise::GetHeight(frequency * p[0], frequency * p[1], noise.vectorTable, 16, 500);
            weights += weight;
            frequency *= 2;
            weight *= 0.6f;
        }
        EXPECT_EQ(noise.GetValue(p[0], p[1]), sum / weights) << p[0] << ", " << p[1];
    }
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
