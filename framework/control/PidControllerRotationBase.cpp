/*
 * Brings a world goal direction into the body's natural frame, measures its angle within one
 * plane, and feeds that to the scalar controller. The output becomes a torque about a single
 * natural axis, returned in world coordinates.
 */
#include "framework/control/PidControllerRotationBase.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "framework/control/PidDebug.h"
#include "framework/math/TextFormat.h"

namespace Pelmo {

// An input of 4 becomes about -2.28, while anything beyond 3 pi either way is still out of range
// after the single wrap.
float PidControllerRotationBase::NormalizeRadian(float x) {
    constexpr float kPi = 3.1415927f;
    if (x < -kPi) return x + 2.0f * kPi;
    if (x > kPi) return x - 2.0f * kPi;
    return x;
}

engine::Vector3 PidControllerRotationBase::UpdateAbout(const Axis& axis, const engine::Quaternion& q,
                                                       const engine::Vector3& goalWorld, float deltaTime) {
    using engine::Quaternion;
    using engine::Vector3;
    const Quaternion natural = NaturalFrame(q);
    Vector3 v = Quaternion::Inverse(natural) * goalWorld.normalized();
    if (axis.renormalise) v = v.normalized();
    const float a = v[axis.sine], b = v[axis.cosine];
    const float angle = NormalizeRadian(std::atan2(axis.sineSign * a, b));
    // Near the torque axis the angle swings wildly for tiny changes of the goal, so its weight m
    // fades to zero there. For yaw, v = (0.3, 0.87, 0.4) gives m = 0.5 and an angle of 0.64, hence
    // an error of 0.32.
    const float m = std::sqrt(a * a + b * b);
    // The measured value is 0 because the angle is already relative to the body.
    const float f = PidController1::Update(0.0f, m * angle, deltaTime);
    if (PidDebug::D == 1) WriteDebugLine(axis.name, axis.goalLabel, natural, goalWorld, f, m, angle);
    Vector3 torque(0.0f, 0.0f, 0.0f);
    torque[axis.torque] = f;
    return natural * torque;
}

// Runs after the scalar update, so E is the error of this update, not the previous one.
void PidControllerRotationBase::WriteDebugLine(const char* prefix, const char* goalLabel,
                                               const engine::Quaternion& natural, const engine::Vector3& goal, float f,
                                               float m, float angle) const {
    using TextFormat::Fixed;
    using TextFormat::Shortest;
    std::string line = std::string(prefix) + ": CZ=" + Fixed(natural * engine::Vector3::forward(), 2) +
                       " CY=" + Fixed(natural * engine::Vector3::up(), 2) + " " + goalLabel + "=" + Fixed(goal, 2);
    line += " F=" + Shortest(f) + " M=" + Shortest(m) + " R=" + Shortest(angle) + " E=" + Shortest(state.prevE) +
            " ES=" + Shortest(state.eSum);
    engine::Log::Info(line);
}

} // namespace Pelmo
