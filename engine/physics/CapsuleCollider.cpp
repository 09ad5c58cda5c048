/*
 * Loads, changes and describes a capsule; each setter bumps the shape version, and the axis is
 * held within 0 to 2.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {
HP_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "radius", radius_);
    Field(v, "height", height_);
    Field(v, "direction", direction_);
    // Loaded data bypasses setDirection, so it is clamped here: 5 becomes 2.
    if (v.IsReading()) direction_ = Mathf::Clamp(direction_, 0, 2);
}
void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    direction_ = Mathf::Clamp(axis, 0, 2);
    ShapeChanged();
}
ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.radius = radius_;
    // Includes the caps: height 2 with radius 0.5 leaves a straight part of 1.
    d.height = height_;
    d.direction = direction_;
    return d;
}
} // namespace engine
