/*
 * Loads, changes and describes a box shape: setSize stores the new size and bumps the shape
 * version, and Describe copies the size out.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {
HP_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "size", size_);
}
void BoxCollider::setSize(const Vector3& s) {
    size_ = s;
    ShapeChanged();
}
ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.size = size_;
    return d;
}
} // namespace engine
