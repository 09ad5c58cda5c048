// The shared random source (one per process), seeded by --seed so headless runs repeat exactly.
#pragma once

#include <cstdint>

namespace engine::Random {
void InitState(uint32_t seed);
uint32_t Seed();
// Uniform in [0, 1], both ends included.
float value();
// Uniform in [min, max] for floats; [min, max) for integers (max itself when min == max).
float Range(float min, float max);
int Range(int min, int max);
uint32_t NextUInt();
} // namespace engine::Random
