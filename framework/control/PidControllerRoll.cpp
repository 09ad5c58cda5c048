#include "framework/control/PidControllerRoll.h"

#include <cmath>

#include "framework/control/PidDebug.h"

using engine::Quaternion;
using engine::Vector3;

namespace Pelmo {

Vector3 PidControllerRoll::Update(const Quaternion& q, const Quaternion& r, float deltaTime) {
    return Update(q, r * Vector3::up(), deltaTime);
}

Vector3 PidControllerRoll::Update(const Quaternion& q, const Vector3& upWorld, float deltaTime) {
    const Quaternion natural = NaturalFrame(q);
    const Vector3 v = (Quaternion::Inverse(natural) * upWorld.normalized()).normalized();
    const float angle = NormalizeRadian(std::atan2(-v.x, v.y));
    const float m = std::sqrt(v.x * v.x + v.y * v.y);
    const float f = PidController1::Update(0.0f, m * angle, deltaTime);
    if (PidDebug::D == 1) WriteDebugLine("Roll", "GY", natural, upWorld, f, m, angle);
    return natural * Vector3(0.0f, 0.0f, f);
}

} // namespace Pelmo
