/*
 * Hands the goal's z direction to the shared single-axis controller, set up for yaw.
 */
#include "framework/control/PidControllerYaw.h"

using engine::Quaternion;
using engine::Vector3;

namespace Pelmo {

Vector3 PidControllerYaw::Update(const Quaternion& q, const Quaternion& r, float deltaTime) {
    return Update(q, r * Vector3::forward(), deltaTime);
}

Vector3 PidControllerYaw::Update(const Quaternion& q, const Vector3& forwardWorld, float deltaTime) {
    // The angle is atan2(v.x, v.z) with torque about y: a goal along (1, 0, 1) gives +45 degrees.
    static constexpr Axis kYaw{"Yaw", "GZ", 0, 2, 1, 1.0f, false};
    return UpdateAbout(kYaw, q, forwardWorld, deltaTime);
}

} // namespace Pelmo
