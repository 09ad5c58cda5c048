// A scalar PID controller that turns a body about one axis of its natural frame towards a goal direction.
// The error is the angle to the goal in the controlled plane, weighted by how much of the goal lies in it.
#pragma once

#include "engine/core/Math.h"
#include "framework/control/PidController1.h"

namespace Pelmo {

class PidControllerRotationBase : public PidController1 {
public:
    using PidController1::Update;
    // q is the body's world orientation, r the goal orientation; returns the world torque vector.
    virtual engine::Vector3 Update(const engine::Quaternion& q, const engine::Quaternion& r, float deltaTime) = 0;

    // One wrap only: x + 2pi below -pi, x - 2pi above pi.
    static float NormalizeRadian(float x);

    engine::Quaternion localToNatural = engine::Quaternion::identity();

protected:
    PidControllerRotationBase(PidSettings& settings_, const engine::Quaternion& localToNatural_) :
        PidController1(settings_), localToNatural(localToNatural_) {}

    // The body's natural frame in world coordinates.
    engine::Quaternion NaturalFrame(const engine::Quaternion& q) const {
        return q * engine::Quaternion::Inverse(localToNatural);
    }
    // The information line of PidDebug.D == 1; prefix "Pitch", goalLabel "GZ" and so on.
    void WriteDebugLine(const char* prefix, const char* goalLabel, const engine::Quaternion& natural,
                        const engine::Vector3& goal, float f, float m, float angle) const;
};

} // namespace Pelmo
