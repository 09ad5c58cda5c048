// The state handling shared by every PID controller; owners save and restore it across warps and resets.
#pragma once

#include "framework/control/PidSettings.h"
#include "framework/control/PidState.h"

namespace Pelmo {

template <class T> class IPidController {
public:
    virtual PidState<T> State() const = 0;
    virtual T ErrorSum() const = 0;
    virtual T PrevError() const = 0;
    // Sets the state and leaves `started` alone, so the next update still has its derivative term.
    virtual void Restore(const PidState<T>& state) = 0;
    // Zero state, not started: the next update has no derivative term.
    virtual void Reset() = 0;
    // Swaps the gains and keeps the state, so the integral does not jump.
    virtual void SetSettings(PidSettings& settings) = 0;

    virtual ~IPidController() = default;
};

} // namespace Pelmo
