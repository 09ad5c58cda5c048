/*
 * Seeds the generator and turns its raw state words into bounded integers and disc points. With a
 * nonzero seed, the same calls in the same order repeat the same results, because the draws depend
 * on nothing but the state.
 */
#include "framework/math/Random32.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

namespace Pelmo {

namespace {
// Local time in 100 ns ticks since 0001-01-01, the calendar clock the seed 0 reads.
uint64_t LocalTimeTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    constexpr int64_t kTicksPerSecond = 10'000'000;
    constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    const int64_t sinceEpoch =
        duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(now.time_since_epoch()).count();
    // The system clock counts from the Unix epoch in UTC, so the zone offset is added to reach
    // local time.
    return static_cast<uint64_t>(kUnixEpochTicks + sinceEpoch + local.tm_gmtoff * kTicksPerSecond);
}
} // namespace

// A zero state would stay zero through every xorshift step, hence the forced lowest bit.
Random32::Random32(int seed) :
    x(seed != 0 ? static_cast<uint32_t>(seed) : (static_cast<uint32_t>(LocalTimeTicks()) | 1u)) {}

int Random32::Range(int minIncluded, int maxExcluded) {
    if (maxExcluded <= minIncluded)
        throw std::invalid_argument("Random32.Range: maxExcluded (" + std::to_string(maxExcluded) +
                                    ") must exceed minIncluded (" + std::to_string(minIncluded) + ")");
    // Unsigned arithmetic keeps wide ranges exact: -2000000000 to 2000000000 spans 4000000000,
    // which a signed int cannot hold.
    const uint32_t span = static_cast<uint32_t>(maxExcluded) - static_cast<uint32_t>(minIncluded);
    return static_cast<int>(static_cast<uint32_t>(minIncluded) + NextRaw() % span);
}

int Random32::Next(int maxExcluded) {
    if (maxExcluded <= 0)
        throw std::invalid_argument("Random32.Next: maxExcluded (" + std::to_string(maxExcluded) +
                                    ") must be positive");
    return static_cast<int>(NextRaw() % static_cast<uint32_t>(maxExcluded));
}

engine::Vector2 Random32::InsideUnitCircle() {
    constexpr float kTwoPi = 6.2831855f;
    const float angle = static_cast<float>(NextRaw() - 1u) * kInv2Pow32 * kTwoPi;
    // The square root spreads points evenly by area; without it they would crowd at the centre. A
    // draw of 0.25 gives radius 0.5.
    const float radius = std::sqrt(static_cast<float>(NextRaw() - 1u) * kInv2Pow32);
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

} // namespace Pelmo
