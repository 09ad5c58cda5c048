/*
 * Runs one scalar PID step on the error r - x; the new error is stored only after PidStep has
 * received the previous one.
 */
#include "framework/control/PidController1.h"

#include "framework/control/PidStep.h"

namespace Pelmo {

float PidController1::Update(float x, float r, float deltaTime) {
    const float e = r - x;
    const float output = PidStep(state, started, *settings, e, deltaTime);
    started = true;
    state.prevE = e;
    return output;
}

void PidController1::Reset() {
    state = PidState<float>();
    started = false;
}

} // namespace Pelmo
