/*
 * A collider whose shape is one size vector, handed to the physics back end through Describe.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
    HP_COMPONENT(BoxCollider)
public:
    void Fields(FieldVisitor& v) override;
    const Vector3& size() const { return size_; }
    void setSize(const Vector3& s);
    ShapeDesc Describe() const override;

private:
    Vector3 size_{1, 1, 1};
};

} // namespace engine
