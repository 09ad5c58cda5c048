/*
 * Turns a string into quads for a monospaced text block. PopulateMesh emits the background first
 * and the characters after it, all sampling the one texture that mainTexture returns. A texture
 * set in place of the default needs the same cell grid, because the coordinates still come from
 * DebugFontAtlas::CellUv.
 */
#include "framework/debug/DebugText.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "framework/debug/DebugFontAtlas.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(DebugText);

DebugText::DebugText() { raycastTarget = false; }

void DebugText::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Graphic::Fields(v);
    Field(v, "backGroundColor", backGroundColor);
    Field(v, "text", text);
    Field(v, "charWidth", charWidth);
    Field(v, "charSpace", charSpace);
    Field(v, "lineHeight", lineHeight);
    Field(v, "margin", margin);
}

std::shared_ptr<engine::Texture> DebugText::mainTexture() const {
    return fontTexture ? fontTexture : DebugFontAtlas::Get();
}

void DebugText::PopulateMesh(engine::UiMesh& mesh, const engine::Rect& r, const engine::Color& tint) {
    // The background samples the atlas's solid cell, so it keeps its own colour.
    engine::Rect solid = DebugFontAtlas::CellUv(0);
    // A rectangle of zero size makes all four corners sample the middle of the solid cell, away
    // from its neighbours.
    engine::Rect solidCentre(solid.x + solid.width * 0.5f, solid.y + solid.height * 0.5f, 0, 0);
    engine::Color back = backGroundColor;
    // A tint alpha of 0.4 with a text alpha of 0.8 means a group factor of 0.5, so a background
    // alpha of 0.5 becomes 0.25. A text alpha of 0 divides by 1 instead.
    back.a *= tint.a / (color.a > 0 ? color.a : 1); // fades with the group, not with the text colour
    mesh.AddQuad(r, solidCentre, back);

    // The metrics are canvas units, like the rectangle.
    float scale = canvas() ? canvas()->effectiveScaleFactor() : 1;
    float w = charWidth * scale;
    float left = r.x + margin * scale;
    float x = left;
    float top = r.yMax() - margin * scale;
    // Unsigned, so that bytes above 127 become codes 128 to 255 and not negative numbers.
    for (unsigned char c : text) {
        if (c == '\n') {
            x = left;
            top -= lineHeight * scale;
            continue;
        }
        if (c != ' ') mesh.AddQuad(engine::Rect(x, top - 2 * w, w, 2 * w), DebugFontAtlas::CellUv(c), tint);
        x += w + charSpace * scale;
    }
}

} // namespace Pelmo::HyperCasual
