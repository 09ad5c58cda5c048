// 3-vector PID controller: a position or velocity error into a force, each component on its own.
#pragma once

#include "engine/core/Math.h"
#include "framework/control/IPidController.h"

namespace Pelmo {

class PidController3 final : public IPidController<engine::Vector3> {
public:
    explicit PidController3(PidSettings& settings_) : settings(&settings_) {}

    // x is the measured value, r the goal; returns the controller output.
    engine::Vector3 Update(const engine::Vector3& x, const engine::Vector3& r, float deltaTime);

    PidState<engine::Vector3> State() const override { return state; }
    engine::Vector3 ErrorSum() const override { return state.eSum; }
    engine::Vector3 PrevError() const override { return state.prevE; }
    void Restore(const PidState<engine::Vector3>& s) override { state = s; }
    void Reset() override;
    void SetSettings(PidSettings& s) override { settings = &s; }

    PidState<engine::Vector3> state;
    PidSettings* settings; // not owned, never null
    bool started = false;
};

} // namespace Pelmo
