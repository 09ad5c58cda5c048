/*
 * Runs one PID step on the vector r - x and stores that error afterwards, so PidStep still
 * receives the one from the update before.
 */
#include "framework/control/PidController3.h"

#include "framework/control/PidStep.h"

namespace Pelmo {

engine::Vector3 PidController3::Update(const engine::Vector3& x, const engine::Vector3& r, float deltaTime) {
    const engine::Vector3 e = r - x;
    const engine::Vector3 output = PidStep(state, started, *settings, e, deltaTime);
    started = true;
    state.prevE = e;
    return output;
}

void PidController3::Reset() {
    state = PidState<engine::Vector3>();
    started = false;
}

} // namespace Pelmo
