/*
 * A collider whose shape is given by one radius, 0.5 unless set, and handed over through
 * Describe().
 */
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
    HP_COMPONENT(SphereCollider)
public:
    void Fields(FieldVisitor& v) override;
    float radius() const { return radius_; }
    void setRadius(float r);
    ShapeDesc Describe() const override;

private:
    float radius_ = 0.5f;
};

} // namespace engine
