/*
 * Tracks the enabled renderers, their material slots and their world bounds. Enabling adds a
 * renderer to one shared registry, which the render pipeline walks through allRenderers().
 * instanced_ runs beside materials_ and marks the slots that already hold this renderer's own
 * copy, so code that changes the slots has to keep the flags in step.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/render/MeshFilter.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace engine {
HP_REGISTER_COMPONENT(MeshRenderer);
HP_REGISTER_COMPONENT(MeshFilter);

namespace {
std::vector<MeshRenderer*>& Registry() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}
} // namespace

void MeshRenderer::Fields(FieldVisitor& v) {
    Field(v, "materials", materials_);
    Field(v, "shadowCastingMode", shadowCastingMode);
    Field(v, "receiveShadows", receiveShadows);
    // Run-time copies never survive loading or instantiation: the copy shares the authored materials.
    if (v.IsReading()) instanced_.assign(materials_.size(), false);
}

void MeshRenderer::OnEnable() { Registry().push_back(this); }
void MeshRenderer::OnDisable() { std::erase(Registry(), this); }
// This is the live list in enabling order, so enabling or disabling a renderer during a walk over
// it breaks that walk.
const std::vector<MeshRenderer*>& MeshRenderer::allRenderers() { return Registry(); }

Material* MeshRenderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

void MeshRenderer::setSharedMaterial(MaterialPtr m) {
    if (materials_.empty()) materials_.resize(1);
    materials_[0] = std::move(m);
    instanced_.resize(materials_.size(), false);
    // With the flag cleared, the next materials() call copies the new material instead of handing
    // out the shared one.
    instanced_[0] = false;
}

std::vector<MaterialPtr> MeshRenderer::sharedMaterials() const {
    std::vector<MaterialPtr> out;
    for (auto& r : materials_) out.push_back(r.shared());
    return out;
}

void MeshRenderer::setSharedMaterials(std::vector<MaterialPtr> ms) {
    materials_.clear();
    for (auto& m : ms) materials_.emplace_back(std::move(m));
    instanced_.assign(materials_.size(), false);
}

// Goes through materials(), so every filled slot gets its own copy, not just the first.
Material* MeshRenderer::material() {
    if (materials_.empty()) setSharedMaterial(std::make_shared<Material>());
    return materials()[0];
}

std::vector<Material*> MeshRenderer::materials() {
    instanced_.resize(materials_.size(), false);
    std::vector<Material*> out;
    for (size_t i = 0; i < materials_.size(); ++i) {
        // An empty slot stays unflagged and comes back as nullptr; once filled, it is copied by a
        // later call.
        if (!instanced_[i] && materials_[i]) {
            auto copy = std::make_shared<Material>(*materials_[i].get());
            copy->name = materials_[i]->name + " (Instance)";
            // The copy takes over the slot, so sharedMaterial() returns it too from here on.
            materials_[i] = std::move(copy);
            instanced_[i] = true;
        }
        out.push_back(materials_[i].get());
    }
    return out;
}

MeshFilter* MeshRenderer::meshFilter() const { return gameObject()->GetComponent<MeshFilter>(); }

Bounds MeshRenderer::bounds() const {
    MeshFilter* f = meshFilter();
    if (!f || !f->sharedMesh()) return Bounds(transform()->position(), Vector3());
    const Bounds& b = f->sharedMesh()->bounds();
    const Matrix4x4& m = transform()->localToWorldMatrix();
    // Starts from the transformed centre, because a box started at the world origin would stretch
    // to include it.
    Bounds out(m.MultiplyPoint3x4(b.center), Vector3());
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: 5 (binary 101) is max x, min y, max z. All eight are
        // needed, since a rotation can make any of them outermost: a unit cube turned 45° about y
        // reaches about 0.71 in x, not 0.5.
        Vector3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z);
        out.Encapsulate(m.MultiplyPoint3x4(corner));
    }
    return out;
}

} // namespace engine
