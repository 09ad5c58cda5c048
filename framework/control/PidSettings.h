// PID gains, shared by reference: every controller reads them on each update, so one change retunes every
// controller that holds this object (both thighs share the character's thigh gains, for instance).
#pragma once

#include "engine/core/Fields.h"

namespace Pelmo {

class PidSettings {
public:
    PidSettings(float kp_, float ki_, float kd_) : kp(kp_), ki(ki_), kd(kd_) {}
    PidSettings(const PidSettings& other) = default;
    PidSettings& operator=(const PidSettings& other) = default;

    float kp; // proportional gain
    float ki; // integral gain
    float kd; // derivative gain

    // As an author-set record {"kp", "ki", "kd"}; gains left out keep their values.
    void Fields(engine::FieldVisitor& v) {
        engine::Field(v, "kp", kp);
        engine::Field(v, "ki", ki);
        engine::Field(v, "kd", kd);
    }
};

} // namespace Pelmo
