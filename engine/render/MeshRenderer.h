// Draws the MeshFilter's mesh on the same object: sub-mesh i with material i (the last material repeats).
#pragma once

#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"

namespace engine {

class MeshFilter;
enum class ShadowCastingMode { Off = 0, On = 1 };

class MeshRenderer final : public Component {
    HP_COMPONENT(MeshRenderer)
public:
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Shared materials: a change shows on every renderer that shares the material.
    Material* sharedMaterial() const;
    void setSharedMaterial(MaterialPtr m);
    std::vector<MaterialPtr> sharedMaterials() const;
    void setSharedMaterials(std::vector<MaterialPtr> ms);
    // This renderer's own copy of its first material, made on first use; later calls return the same copy.
    Material* material();
    std::vector<Material*> materials(); // own copies of all materials

    MeshFilter* meshFilter() const;
    // World-space bounds of the mesh (axis-aligned around the transformed mesh bounds).
    Bounds bounds() const;

    static const std::vector<MeshRenderer*>& allRenderers();

private:
    std::vector<ResourceRef<Material>> materials_;
    std::vector<bool> instanced_;
};

} // namespace engine
