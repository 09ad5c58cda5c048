// Four floats in one register, for sums done side by side: each lane does the sums of one item in the order
// the scalar formula does, so the results are the same to the last bit as the items one after another.
#pragma once

namespace engine {

using Lanes = float __attribute__((vector_size(16)));
inline constexpr int kLanes = 4;

inline Lanes LoadLanes(const float* p) {
    Lanes l;
    __builtin_memcpy(&l, p, sizeof l);
    return l;
}
inline void StoreLanes(float* p, const Lanes& l) { __builtin_memcpy(p, &l, sizeof l); }
inline Lanes Splat(float v) { return Lanes{v, v, v, v}; }

} // namespace engine
