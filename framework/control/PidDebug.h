// Debug switch of the orientation controllers: with D == 1 they write a diagnostic line on every update.
// Nothing in the game sets it.
#pragma once

namespace Pelmo {

struct PidDebug {
    static inline int D = 0;
};

} // namespace Pelmo
