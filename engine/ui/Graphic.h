// A visible user-interface element: it fills its rectangle with vertices (PopulateMesh) drawn with one
// texture and optionally its own material (a blur, for instance). raycastTarget makes it catch pointers.
#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Canvas;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    void Fields(FieldVisitor& v) override;

    // Drawn with the UI shader when none.
    Material* material() const { return material_.get(); }
    const MaterialPtr& materialShared() const { return material_.shared(); }
    void setMaterial(MaterialPtr m) { material_ = std::move(m); }

    // The texture the vertices sample (white when none).
    virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }
    // Fills `mesh` for the rectangle `r` (target pixels); `tint` is color × group alpha × selection tint.
    virtual void PopulateMesh(UiMesh& mesh, const Rect& r, const Color& tint);

    // Multiplied into color by selectables (pressed, disabled, ...).
    Color tintColor = Color::white();
    Rect pixelRect() const;
    Canvas* canvas() const;
    // Whether a screen point hits this graphic (inside its rectangle).
    virtual bool Raycast(Vector2 screenPoint) const;

private:
    ResourceRef<Material> material_;
};

} // namespace engine
