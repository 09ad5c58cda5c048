/*
 * Computes the world rotation that still separates the body's natural frame from the goal, turns
 * it into a vector with Log and runs a PID step on it. The error is stored last, so both PidStep
 * and the debug line see the previous one.
 */
#include "framework/control/PidControllerRotation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "framework/control/PidDebug.h"
#include "framework/control/PidStep.h"
#include "framework/math/TextFormat.h"

using engine::Quaternion;
using engine::Vector3;

namespace Pelmo {

Vector3 PidControllerRotation::Update(const Quaternion& x, const Quaternion& r, float deltaTime, float updateRatio) {
    // P is the inverse of the natural frame in world coordinates, so Q carries that frame onto r;
    // at the goal Q is the identity and the error is zero.
    const Quaternion P = localToNatural * Quaternion::Inverse(x);
    const Quaternion Q = r * P;
    const Vector3 e = Log(Q) * updateRatio;
    const Vector3 output = PidStep(state, started, *settings, e, deltaTime);
    if (PidDebug::D == 1) WriteDebugLine(x, r, Q, e, output, deltaTime);
    started = true;
    state.prevE = e;
    return output;
}

Vector3 PidControllerRotation::Log(const Quaternion& q) {
    constexpr float kPi = 3.1415927f;
    const float s = q.x * q.x + q.y * q.y + q.z * q.z;
    // No rotation means no axis, and the division by the root of s below would fail.
    if (s == 0.0f) return Vector3::zero();
    // Rounding can push w slightly past 1, where acos returns NaN.
    float theta = 2.0f * std::acos(std::min(std::max(q.w, -1.0f), 1.0f));
    // Takes the short way round: 270 degrees about an axis becomes -90. This also makes q and -q,
    // which are the same rotation, agree away from the half turn.
    if (theta >= kPi) theta -= 2.0f * kPi;
    const Vector3 result = Vector3(q.x, q.y, q.z) * theta / std::sqrt(s);
    if (PidDebug::D == 1)
        engine::Log::Info("Log: " + TextFormat::Shortest(theta) + " " + TextFormat::Shortest(s) + " " +
                          TextFormat::Fixed(result, 4) + " " + TextFormat::Fixed(q, 4));
    return result;
}

void PidControllerRotation::Reset() {
    state = PidState<Vector3>();
    started = false;
}

// Relies on being called before Update overwrites state.prevE, since it prints the old error
// beside the new one and derives the KD term from their difference.
void PidControllerRotation::WriteDebugLine(const Quaternion& x, const Quaternion& r, const Quaternion& Q,
                                           const Vector3& e, const Vector3& output, float deltaTime) const {
    using TextFormat::Fixed;
    const PidSettings& gains = *settings;
    const Quaternion current = x * Quaternion::Inverse(localToNatural); // the inverse of P
    std::string line = "T:" + Fixed(output, 4) + " E:" + Fixed(state.prevE, 4) + " -> " + Fixed(e, 4);
    line += "\n\tKP=" + Fixed(e * gains.kp, 4) + "\tKI=" + Fixed(state.eSum * gains.ki, 4) +
            "\tKD=" + Fixed((e - state.prevE) * gains.kd / deltaTime, 4);
    line +=
        "\n\tX=" + Fixed(current, 4) + "\tR=" + Fixed(r, 4) + "\tDQ=" + Fixed(Q, 4) + "\tES=" + Fixed(state.eSum, 4);
    line += "\n\t\tF=" + Fixed(current * Vector3::forward(), 4) + "\tGF=" + Fixed(r * Vector3::forward(), 4);
    line += "\n\t\tU=" + Fixed(current * Vector3::up(), 4) + "\tGU=" + Fixed(r * Vector3::up(), 4) + "\n";
    engine::Log::Warning(line);
}

} // namespace Pelmo
