// Shows any texture, render textures included, through a uv rectangle.
#pragma once

#include "engine/scene/Reference.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Keeps its texture in one reference that setTexture replaces and mainTexture reads, so
// UiDrawList::Build picks up a new texture the next time it runs. The default uvRect of 0, 0, 1, 1
// covers the full texture.
class RawImage final : public Graphic {
    HP_COMPONENT(RawImage)
public:
    Rect uvRect{0, 0, 1, 1};

    void Fields(FieldVisitor& v) override;
    const std::shared_ptr<Texture>& texture() const { return texture_.shared(); }
    void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

    std::shared_ptr<Texture> mainTexture() const override { return texture_.shared(); }
    void PopulateMesh(UiMesh& mesh, const Rect& r, const Color& tint) override;

private:
    ResourceRef<Texture> texture_;
};

} // namespace engine
