// A tiny deterministic xorshift generator with one 32-bit state word. Every draw reads the state and then
// steps it once, so a generator seeded with s first yields s itself.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace Pelmo {

class Random32 {
public:
    // A seed of 0 takes the clock (local time's tick count, lowest bit set) so the state is never zero.
    explicit Random32(int seed);

    // The state word before this draw.
    uint32_t NextRaw() {
        const uint32_t old = x;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return old;
    }
    // 0 up to 1, both included: the float conversion rounds the largest draws up to exactly 1.
    float Value() { return static_cast<float>(NextRaw() - 1u) * kInv2Pow32; }
    // minIncluded up to maxIncluded.
    float Range(float minIncluded, float maxIncluded) {
        return minIncluded + (maxIncluded - minIncluded) * static_cast<float>(NextRaw() - 1u) * kInv2Pow32;
    }
    // minIncluded up to maxExcluded - 1; throws std::invalid_argument unless maxExcluded > minIncluded.
    int Range(int minIncluded, int maxExcluded);
    // 0 up to maxExcluded - 1; throws std::invalid_argument unless maxExcluded > 0.
    int Next(int maxExcluded);
    // 0 up to maxIncluded.
    float Next(float maxIncluded) { return static_cast<float>(NextRaw() - 1u) * maxIncluded * kInv2Pow32; }
    // Advances the state only.
    void Next() { NextRaw(); }
    // Uniform in the unit disc.
    engine::Vector2 InsideUnitCircle();

    uint32_t x; // the state, never zero

private:
    static constexpr float kInv2Pow32 = 2.3283064e-10f;
};

} // namespace Pelmo
