#include "framework/control/PidControllerRotationBase.h"

#include <string>

#include "engine/core/Log.h"
#include "framework/math/TextFormat.h"

namespace Pelmo {

float PidControllerRotationBase::NormalizeRadian(float x) {
    constexpr float kPi = 3.1415927f;
    if (x < -kPi) return x + 2.0f * kPi;
    if (x > kPi) return x - 2.0f * kPi;
    return x;
}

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
