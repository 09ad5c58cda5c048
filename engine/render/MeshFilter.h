// Holds the mesh that the MeshRenderer on the same object draws. Meshes made at run time belong to the
// component that made them; shared meshes (loaded resources) are shared.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"

namespace engine {

class MeshFilter final : public Component {
    HP_COMPONENT(MeshFilter)
public:
    void Fields(FieldVisitor& v) override { Field(v, "mesh", mesh_); }
    Mesh* sharedMesh() const { return mesh_.get(); }
    const MeshPtr& sharedMeshPtr() const { return mesh_.shared(); }
    void setSharedMesh(MeshPtr m) { mesh_ = std::move(m); }

private:
    ResourceRef<Mesh> mesh_;
};

} // namespace engine
