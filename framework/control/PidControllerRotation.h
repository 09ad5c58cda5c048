// Orientation PID controller: the rotation still to be made from a body's orientation to its goal, as an
// axis-times-angle vector in world coordinates, filtered by the gains (applied as a torque).
#pragma once

#include "engine/core/Math.h"
#include "framework/control/IPidController.h"

namespace Pelmo {

class PidControllerRotation final : public IPidController<engine::Vector3> {
public:
    explicit PidControllerRotation(PidSettings& settings_) : settings(&settings_) {}
    // localToNatural turns the body's local frame into the frame whose goal is given.
    PidControllerRotation(PidSettings& settings_, const engine::Quaternion& localToNatural_) :
        localToNatural(localToNatural_), settings(&settings_) {}

    // x is the body's world orientation, r the goal world orientation; updateRatio scales the error.
    engine::Vector3 Update(const engine::Quaternion& x, const engine::Quaternion& r, float deltaTime,
                           float updateRatio);

    // Axis times angle of a unit quaternion, the short way round: the angle lies in [-pi, pi).
    static engine::Vector3 Log(const engine::Quaternion& q);

    PidState<engine::Vector3> State() const override { return state; }
    engine::Vector3 ErrorSum() const override { return state.eSum; }
    engine::Vector3 PrevError() const override { return state.prevE; }
    void Restore(const PidState<engine::Vector3>& s) override { state = s; }
    void Reset() override;
    void SetSettings(PidSettings& s) override { settings = &s; }

    engine::Quaternion localToNatural = engine::Quaternion::identity();
    PidSettings* settings; // not owned, never null
    PidState<engine::Vector3> state;
    bool started = false;

private:
    void WriteDebugLine(const engine::Quaternion& x, const engine::Quaternion& r, const engine::Quaternion& Q,
                        const engine::Vector3& e, const engine::Vector3& output, float deltaTime) const;
};

} // namespace Pelmo
