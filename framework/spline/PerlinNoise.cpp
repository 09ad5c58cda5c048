#include "framework/spline/PerlinNoise.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/Random.h"
#include "framework/math/Random32.h"

using engine::Vector2;

namespace {
constexpr float kPi = 3.1415927f;

// Position within one tile in table cells, 0 <= f < resolution, plus the cell and the next one (wrapped).
struct TileCoordinate {
    int cell;
    int next;
    float local;
};

// `q` is the position in tiles.
inline TileCoordinate ToTile(float q, int resolution) {
    // Floats of 2^23 and beyond are whole numbers; below, the int cast truncates like trunc without a call.
    float f = std::fabs(q) < 8388608.0f ? q - static_cast<float>(static_cast<int>(q)) : 0.0f;
    if (f < 0.0f) f += 1.0f;
    f *= static_cast<float>(resolution);
    // A fraction just below 1 can round up to 1 when 1 is added; that point lies on the tile's seam.
    if (f >= static_cast<float>(resolution)) f = 0.0f;
    const int cell = static_cast<int>(f); // f >= 0: truncation is the floor
    const int next = cell + 1 == resolution ? 0 : cell + 1;
    return {cell, next, f - static_cast<float>(cell)};
}

inline float Dot(const Vector2& g, float x, float z) { return g.x * x + g.y * z; }

// One octave at a position given in tiles.
inline float HeightInTiles(float qx, float qz, const Vector2* table, int resolution) {
    const TileCoordinate i = ToTile(qx, resolution);
    const TileCoordinate j = ToTile(qz, resolution);
    const float fx = i.local;
    const float fz = j.local;
    const float v00 = Dot(table[i.cell + resolution * j.cell], fx, fz);
    const float v10 = Dot(table[i.next + resolution * j.cell], fx - 1.0f, fz);
    const float v01 = Dot(table[i.cell + resolution * j.next], fx, fz - 1.0f);
    const float v11 = Dot(table[i.next + resolution * j.next], fx - 1.0f, fz - 1.0f);
    const float alongZ0 = PerlinNoise::Interpolate(v00, v01, fz);
    const float alongZ1 = PerlinNoise::Interpolate(v10, v11, fz);
    return PerlinNoise::Interpolate(alongZ0, alongZ1, fx);
}

// True when ToTile puts a position of q tiles on cell 0 at local coordinate 0.
inline bool OnTileSeam(float q) { return !(std::fabs(q) < 8388608.0f) || q == static_cast<float>(static_cast<int>(q)); }
} // namespace

PerlinNoise::PerlinNoise(float persistence_, int octaves_, int tableResolution_, float tableWorldSize_) :
    persistence(persistence_), octaves(octaves_), tableResolution(tableResolution_), tableWorldSize(tableWorldSize_) {
    FillTable([] { return engine::Random::Range(-kPi, kPi); });
}

PerlinNoise::PerlinNoise(float persistence_, int octaves_, int tableResolution_, float tableWorldSize_,
                         Pelmo::Random32& random) :
    persistence(persistence_),
    octaves(octaves_), tableResolution(tableResolution_), tableWorldSize(tableWorldSize_) {
    FillTable([&random] { return random.Range(-kPi, kPi); });
}

void PerlinNoise::FillTable(const std::function<float()>& drawAngle) {
    if (octaves < 1)
        throw std::invalid_argument("PerlinNoise: octaves must be at least 1, got " + std::to_string(octaves));
    if (tableResolution < 1)
        throw std::invalid_argument("PerlinNoise: tableResolution must be at least 1, got " +
                                    std::to_string(tableResolution));
    if (!(tableWorldSize > 0.0f))
        throw std::invalid_argument("PerlinNoise: tableWorldSize must be positive, got " +
                                    std::to_string(tableWorldSize));
    vectorTable.resize(static_cast<size_t>(tableResolution) * static_cast<size_t>(tableResolution));
    for (Vector2& g : vectorTable) {
        const float theta = drawAngle();
        g = Vector2(std::cos(theta), std::sin(theta));
    }
}

float PerlinNoise::GetValue(float x, float z) const {
    float sum = 0.0f;
    float weightSum = 0.0f;
    float frequency = 1.0f;
    float weight = 1.0f;
    const Vector2* table = vectorTable.data();
    // Once both coordinates land on whole tiles they stay there for every higher octave (doubling keeps a
    // whole number whole), and gradient noise is 0 on the lattice: those octaves add only their weight.
    bool onLattice = false;
    for (int k = 0; k < octaves; ++k) {
        if (!onLattice) {
            const float qx = frequency * x / tableWorldSize, qz = frequency * z / tableWorldSize;
            onLattice = OnTileSeam(qx) && OnTileSeam(qz);
            if (!onLattice) sum += weight * HeightInTiles(qx, qz, table, tableResolution);
        }
        weightSum += weight;
        frequency *= 2.0f;
        weight *= persistence;
    }
    return sum / weightSum;
}

float PerlinNoise::GetHeight(float x, float z, const std::vector<Vector2>& randomVectors, int resolution,
                             float tableWorldSize) {
    return HeightInTiles(x / tableWorldSize, z / tableWorldSize, randomVectors.data(), resolution);
}
