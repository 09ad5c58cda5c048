/*
 * Hands the goal's y direction to the shared single-axis controller, set up for roll.
 */
#include "framework/control/PidControllerRoll.h"

using engine::Quaternion;
using engine::Vector3;

namespace Pelmo {

Vector3 PidControllerRoll::Update(const Quaternion& q, const Quaternion& r, float deltaTime) {
    return Update(q, r * Vector3::up(), deltaTime);
}

Vector3 PidControllerRoll::Update(const Quaternion& q, const Vector3& upWorld, float deltaTime) {
    // The angle is atan2(-v.x, v.y) with torque about z: a goal along (1, 1, 0) gives -45 degrees.
    static constexpr Axis kRoll{"Roll", "GY", 0, 1, 2, -1.0f, true};
    return UpdateAbout(kRoll, q, upWorld, deltaTime);
}

} // namespace Pelmo
