/*
 * Turns a shared mesh into a convex or triangle-mesh shape, decided at each Describe call from the
 * convex flag and the owning body.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {
HP_REGISTER_COMPONENT(MeshCollider);

void MeshCollider::Fields(FieldVisitor& v) {
    // When reading, this bumps the shape version before the mesh is loaded, so Describe must wait
    // until Fields returns.
    Collider::Fields(v);
    Field(v, "sharedMesh", mesh_);
    Field(v, "convex", convex_);
}
void MeshCollider::setSharedMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
    ShapeChanged();
}
void MeshCollider::setConvex(bool c) {
    convex_ = c;
    ShapeChanged();
}
ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    bool moving = attachedRigidbody() || attachedArticulationBody();
    d.kind = convex_ || moving ? ShapeDesc::Kind::ConvexMesh : ShapeDesc::Kind::TriangleMesh;
    d.mesh = shapeMesh();
    d.meshVersion = d.mesh ? d.mesh->version() : 0;
    return d;
}
} // namespace engine
