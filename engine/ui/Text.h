// A UTF-8 text drawn with the default font, at fontSize canvas units, aligned in its rectangle.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

class Text final : public Graphic {
    HP_COMPONENT(Text)
public:
    Text();
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool wrap = true;

    void Fields(FieldVisitor& v) override;
    Font& font() const;
    std::shared_ptr<Texture> mainTexture() const override;
    void PopulateMesh(UiMesh& mesh, const Rect& r, const Color& tint) override;
    // The pixel size glyphs are rasterised at: fontSize × the canvas scale.
    int pixelSize() const;
};

} // namespace engine
