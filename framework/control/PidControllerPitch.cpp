#include "framework/control/PidControllerPitch.h"

#include <cmath>

#include "framework/control/PidDebug.h"

using engine::Quaternion;
using engine::Vector3;

namespace Pelmo {

Vector3 PidControllerPitch::Update(const Quaternion& q, const Quaternion& r, float deltaTime) {
    return Update(q, r * Vector3::forward(), deltaTime);
}

Vector3 PidControllerPitch::Update(const Quaternion& q, const Vector3& forwardWorld, float deltaTime) {
    const Quaternion natural = NaturalFrame(q);
    const Vector3 v = (Quaternion::Inverse(natural) * forwardWorld.normalized()).normalized();
    const float angle = NormalizeRadian(std::atan2(-v.y, v.z));
    const float m = std::sqrt(v.y * v.y + v.z * v.z);
    const float f = PidController1::Update(0.0f, m * angle, deltaTime);
    if (PidDebug::D == 1) WriteDebugLine("Pitch", "GZ", natural, forwardWorld, f, m, angle);
    return natural * Vector3(f, 0.0f, 0.0f);
}

} // namespace Pelmo
