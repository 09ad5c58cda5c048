#pragma once

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reference.h"

namespace engine {

// A shared mesh as collision shape: a convex hull on a moving body (or with `convex`), a triangle mesh
// when static. The shape follows the mesh: it is rebuilt when the mesh's version changes.
class MeshCollider final : public Collider {
    HP_COMPONENT(MeshCollider)
public:
    void Fields(FieldVisitor& v) override;
    const MeshPtr& sharedMesh() const { return mesh_.shared(); }
    void setSharedMesh(MeshPtr mesh);
    bool convex() const { return convex_; }
    void setConvex(bool c);
    ShapeDesc Describe() const override;
    const Mesh* shapeMesh() const override { return mesh_.get(); }

private:
    ResourceRef<Mesh> mesh_;
    bool convex_ = false;
};

} // namespace engine
