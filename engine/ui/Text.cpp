/*
 * Draws a string as one textured quad per visible glyph. PopulateMesh lays the text out afresh on
 * each call at pixelSize, and the quads' texture coordinates refer to the font atlas that
 * mainTexture returns.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {
HP_REGISTER_COMPONENT(Text);

// Labels do not take pointer hits by default.
Text::Text() { raycastTarget = false; }

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    Field(v, "text", text);
    Field(v, "fontSize", fontSize);
    Field(v, "alignment", alignment);
    Field(v, "lineSpacing", lineSpacing);
    Field(v, "wrap", wrap);
}

Font& Text::font() const { return *Font::Default(); }
std::shared_ptr<Texture> Text::mainTexture() const { return font().atlas(); }

int Text::pixelSize() const {
    Canvas* c = canvas();
    float k = (c ? c->effectiveScaleFactor() : 1.0f) * RectTransform::ScaleOf(gameObject()).y;
    // Font size 14 at scale 1.5 gives 21. A negative scale is clamped to 0, for which LayoutText
    // returns no quads.
    return std::max(0, static_cast<int>(std::lround(static_cast<float>(fontSize) * k)));
}

void Text::PopulateMesh(UiMesh& mesh, const Rect& r, const Color& tint) {
    TextLayoutResult layout = LayoutText(font(), text, pixelSize(), r, alignment, lineSpacing, wrap);
    for (auto& q : layout.quads) mesh.AddQuad(q.rect, q.uv, tint);
}

} // namespace engine
