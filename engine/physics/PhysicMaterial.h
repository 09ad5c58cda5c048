// Surface response of a collider. Where two colliders touch, their frictions and their bouncinesses
// multiply.
#pragma once

#include "engine/core/Fields.h"

namespace engine {

struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0;

    void Fields(FieldVisitor& v) {
        Field(v, "dynamicFriction", dynamicFriction);
        Field(v, "staticFriction", staticFriction);
        Field(v, "bounciness", bounciness);
    }
};

} // namespace engine
