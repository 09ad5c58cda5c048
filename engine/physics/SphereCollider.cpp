/*
 * Describe() turns the stored radius into a sphere description; setRadius stores first and then
 * reports the change, so a rebuild reads the new value.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {
HP_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "radius", radius_);
}
void SphereCollider::setRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.radius = radius_;
    return d;
}
} // namespace engine
