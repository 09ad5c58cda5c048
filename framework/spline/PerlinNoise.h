// Tiling two-dimensional gradient noise for the road surface's bumps: a table of random unit gradients that
// covers one tile of tableWorldSize, summed over octaves of doubling frequency.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace Pelmo {
class Random32;
}

class PerlinNoise {
public:
    // Fills the gradient table from the shared random source. Throws std::invalid_argument for octaves < 1,
    // tableResolution < 1 or tableWorldSize <= 0.
    PerlinNoise(float persistence, int octaves, int tableResolution, float tableWorldSize);
    // The same from a generator of the caller's, for surfaces that must come out alike on every load.
    PerlinNoise(float persistence, int octaves, int tableResolution, float tableWorldSize, Pelmo::Random32& random);

    // Weighted mean over the octaves; octave k samples at 2^k times the position with weight persistence^k.
    float GetValue(float x, float z) const;

    // One octave: gradient noise of the table (resolution × resolution, row-major, x along a row) tiled every
    // tableWorldSize.
    static float GetHeight(float x, float z, const std::vector<engine::Vector2>& randomVectors, int resolution,
                           float tableWorldSize);
    // v0 + (v1 - v0)·(3t² - 2t³)
    static float Interpolate(float v0, float v1, float t) { return v0 + (v1 - v0) * (3.0f * t * t - 2.0f * t * t * t); }

    std::vector<engine::Vector2> vectorTable;
    float persistence;
    int octaves;
    int tableResolution;
    float tableWorldSize;

private:
    // Checks the settings and fills the table with unit gradients at the drawn angles.
    void FillTable(const std::function<float()>& drawAngle);
};
