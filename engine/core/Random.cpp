/*
 * Draws numbers from one process-wide xorshift128 state behind a mutex, so floats and integers
 * consume the same sequence and the order of calls decides which number each caller gets.
 */
#include "engine/core/Random.h"

#include <mutex>

namespace engine::Random {
namespace {
struct State {
    std::mutex mutex;
    uint32_t seed = 1;
    uint32_t s[4] = {1, 1812433254u, 1900727105u, 1289556739u};
};
State& S() {
    static State st;
    return st;
}
uint32_t Step(State& st) {
    // xorshift128
    uint32_t t = st.s[0] ^ (st.s[0] << 11);
    st.s[0] = st.s[1];
    st.s[1] = st.s[2];
    st.s[2] = st.s[3];
    st.s[3] = st.s[3] ^ (st.s[3] >> 19) ^ t ^ (t >> 8);
    return st.s[3];
}
} // namespace

void InitState(uint32_t seed) {
    State& st = S();
    std::lock_guard lock(st.mutex);
    st.seed = seed;
    st.s[0] = seed;
    for (int i = 1; i < 4; ++i) st.s[i] = 1812433253u * (st.s[i - 1] ^ (st.s[i - 1] >> 30)) + static_cast<uint32_t>(i);
    // xorshift maps an all-zero state to itself, so without a nonzero word each later draw would
    // be 0.
    if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;
}

uint32_t Seed() {
    std::lock_guard lock(S().mutex);
    return S().seed;
}

uint32_t NextUInt() {
    State& st = S();
    std::lock_guard lock(st.mutex);
    return Step(st);
}

float value() { return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

float Range(float min, float max) { return min + (max - min) * value(); }

int Range(int min, int max) {
    // An empty range returns before drawing and leaves the sequence where it was. Range(2, 5) has
    // span 3 and gives 2, 3 or 4.
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(max - min);
    return min + static_cast<int>(NextUInt() % span);
}
} // namespace engine::Random
