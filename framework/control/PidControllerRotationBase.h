// A scalar PID controller that turns a body about one axis of its natural frame towards a goal direction.
// The error is the angle to the goal in the controlled plane, weighted by how much of the goal lies in it.
// The pitch, roll and yaw controllers are this one controller with their own axis and plane.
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

    // The controlled axis and plane: the goal direction v in the natural frame gives the angle
    // atan2(sineSign·v[sine], v[cosine]) and the weight |(v[sine], v[cosine])|; the torque is about `torque`.
    struct Axis {
        const char* name;      // of the debug line: "Pitch", "Roll", "Yaw"
        const char* goalLabel; // "GZ" or "GY"
        int sine, cosine, torque;
        float sineSign;
        // The goal is normalised again in the natural frame; without it a goal tilted out of the plane weighs less.
        bool renormalise;
    };
    engine::Vector3 UpdateAbout(const Axis& axis, const engine::Quaternion& q, const engine::Vector3& goalWorld,
                                float deltaTime);

    // The body's natural frame in world coordinates.
    engine::Quaternion NaturalFrame(const engine::Quaternion& q) const {
        return q * engine::Quaternion::Inverse(localToNatural);
    }
    // The information line of PidDebug.D == 1; prefix "Pitch", goalLabel "GZ" and so on.
    void WriteDebugLine(const char* prefix, const char* goalLabel, const engine::Quaternion& natural,
                        const engine::Vector3& goal, float f, float m, float angle) const;
};

} // namespace Pelmo
