// Roll controller: turns a body about its natural z axis so that its y axis points at a goal direction.
#pragma once

#include "framework/control/PidControllerRotationBase.h"

namespace Pelmo {

class PidControllerRoll final : public PidControllerRotationBase {
public:
    explicit PidControllerRoll(PidSettings& settings_) :
        PidControllerRotationBase(settings_, engine::Quaternion::identity()) {}
    PidControllerRoll(PidSettings& settings_, const engine::Quaternion& localToNatural_) :
        PidControllerRotationBase(settings_, localToNatural_) {}

    using PidControllerRotationBase::Update;
    // The goal direction is r's y axis.
    engine::Vector3 Update(const engine::Quaternion& q, const engine::Quaternion& r, float deltaTime) override;
    // q is the body's world orientation, upWorld the world direction its natural y axis should point along.
    engine::Vector3 Update(const engine::Quaternion& q, const engine::Vector3& upWorld, float deltaTime);
};

} // namespace Pelmo
