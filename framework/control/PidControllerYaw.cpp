#include "framework/control/PidControllerYaw.h"

#include <cmath>

#include "framework/control/PidDebug.h"

using engine::Quaternion;
using engine::Vector3;

namespace Pelmo {

Vector3 PidControllerYaw::Update(const Quaternion& q, const Quaternion& r, float deltaTime) {
    return Update(q, r * Vector3::forward(), deltaTime);
}

Vector3 PidControllerYaw::Update(const Quaternion& q, const Vector3& forwardWorld, float deltaTime) {
    const Quaternion natural = NaturalFrame(q);
    // Not normalised again: a goal tilted out of the horizontal plane weighs less.
    const Vector3 v = Quaternion::Inverse(natural) * forwardWorld.normalized();
    const float angle = NormalizeRadian(std::atan2(v.x, v.z));
    const float m = std::sqrt(v.x * v.x + v.z * v.z);
    const float f = PidController1::Update(0.0f, m * angle, deltaTime);
    if (PidDebug::D == 1) WriteDebugLine("Yaw", "GZ", natural, forwardWorld, f, m, angle);
    return natural * Vector3(0.0f, f, 0.0f);
}

} // namespace Pelmo
