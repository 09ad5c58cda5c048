// Steps 2-4 of the PID update every controller runs, on floats or 3-vectors: the integral term lags one step, the error
// is integrated by the trapezoid rule and the derivative is left out on the first step and for non-positive steps. The
// caller then marks the controller started and stores e as the previous error.
#pragma once

#include "framework/control/PidSettings.h"
#include "framework/control/PidState.h"

namespace Pelmo {

template <class T>
inline T PidStep(PidState<T>& state, bool started, const PidSettings& settings, const T& e, float deltaTime) {
    T output = e * settings.kp + state.eSum * settings.ki;
    state.eSum += (e + state.prevE) * 0.5f * deltaTime;
    if (deltaTime > 0.0f && started) output += (e - state.prevE) * settings.kd / deltaTime;
    return output;
}

} // namespace Pelmo
