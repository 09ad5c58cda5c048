// One axis of an articulation joint: its limits and its drive. The drive pushes with
// stiffness·(target − position) + damping·(targetVelocity − velocity), capped at forceLimit.
// Angles in degrees, distances in world units.
#pragma once

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

enum class ArticulationJointType { Fixed = 0, Prismatic = 1, Revolute = 2, Spherical = 3 };
enum class ArticulationDofLock { Locked = 0, Limited = 1, Free = 2 };

struct ArticulationDrive {
    float lowerLimit = 0;
    float upperLimit = 0;
    float stiffness = 0;
    float damping = 0;
    float forceLimit = Mathf::MaxValue;
    float target = 0;
    float targetVelocity = 0;

    void Fields(FieldVisitor& v) {
        Field(v, "lowerLimit", lowerLimit);
        Field(v, "upperLimit", upperLimit);
        Field(v, "stiffness", stiffness);
        Field(v, "damping", damping);
        Field(v, "forceLimit", forceLimit);
        Field(v, "target", target);
        Field(v, "targetVelocity", targetVelocity);
    }
};

// Up to three reduced-space values of one body's joint (dofCount of them are used).
struct ArticulationReducedSpace {
    float values[3] = {0, 0, 0};
    int dofCount = 0;
    float& operator[](int i) { return values[i]; }
    float operator[](int i) const { return values[i]; }
};

} // namespace engine
