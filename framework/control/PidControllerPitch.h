// Pitch controller: turns a body about its natural x axis so that its z axis points at a goal direction.
#pragma once

#include "framework/control/PidControllerRotationBase.h"

namespace Pelmo {

class PidControllerPitch final : public PidControllerRotationBase {
public:
    explicit PidControllerPitch(PidSettings& settings_) :
        PidControllerRotationBase(settings_, engine::Quaternion::identity()) {}
    PidControllerPitch(PidSettings& settings_, const engine::Quaternion& localToNatural_) :
        PidControllerRotationBase(settings_, localToNatural_) {}

    using PidControllerRotationBase::Update;
    // The goal direction is r's z axis.
    engine::Vector3 Update(const engine::Quaternion& q, const engine::Quaternion& r, float deltaTime) override;
    // q is the body's world orientation, forwardWorld the world direction its natural z axis should point along.
    engine::Vector3 Update(const engine::Quaternion& q, const engine::Vector3& forwardWorld, float deltaTime);
};

} // namespace Pelmo
