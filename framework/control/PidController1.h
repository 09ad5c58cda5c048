// Scalar PID controller: an angle error into a joint effort.
#pragma once

#include "framework/control/IPidController.h"

namespace Pelmo {

class PidController1 : public IPidController<float> {
public:
    explicit PidController1(PidSettings& settings_) : settings(&settings_) {}

    // x is the measured value, r the goal; returns the controller output.
    float Update(float x, float r, float deltaTime);

    PidState<float> State() const override { return state; }
    float ErrorSum() const override { return state.eSum; }
    float PrevError() const override { return state.prevE; }
    void Restore(const PidState<float>& s) override { state = s; }
    void Reset() override;
    void SetSettings(PidSettings& s) override { settings = &s; }

    PidState<float> state;
    PidSettings* settings; // not owned, never null
    bool started = false;
};

} // namespace Pelmo
