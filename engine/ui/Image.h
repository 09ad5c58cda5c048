// Shows a sprite (or a plain colour) over its rectangle; Filled images show a fraction of it, cut
// horizontally or vertically, for gauges.
#pragma once

#include "engine/scene/Reference.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple = 0, Filled = 1 };
enum class FillMethod { Horizontal = 0, Vertical = 1 };

class Image final : public Graphic {
    HP_COMPONENT(Image)
public:
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool fillFromEnd = false; // fill from the right or top
    bool preserveAspect = false;

    void Fields(FieldVisitor& v) override;
    const std::shared_ptr<Sprite>& sprite() const { return sprite_.shared(); }
    void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    // Resizes the rectangle to the sprite's pixel size (in canvas units).
    void SetNativeSize();

    std::shared_ptr<Texture> mainTexture() const override;
    void PopulateMesh(UiMesh& mesh, const Rect& r, const Color& tint) override;

private:
    ResourceRef<Sprite> sprite_;
};

} // namespace engine
