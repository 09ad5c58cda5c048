/*
 * Hands the goal's z direction to the shared single-axis controller, set up for pitch.
 */
#include "framework/control/PidControllerPitch.h"

using engine::Quaternion;
using engine::Vector3;

namespace Pelmo {

Vector3 PidControllerPitch::Update(const Quaternion& q, const Quaternion& r, float deltaTime) {
    return Update(q, r * Vector3::forward(), deltaTime);
}

Vector3 PidControllerPitch::Update(const Quaternion& q, const Vector3& forwardWorld, float deltaTime) {
    // The angle is atan2(-v.y, v.z) with torque about x: a goal along (0, 1, 1) gives -45 degrees.
    static constexpr Axis kPitch{"Pitch", "GZ", 1, 2, 0, -1.0f, true};
    return UpdateAbout(kPitch, q, forwardWorld, deltaTime);
}

} // namespace Pelmo
