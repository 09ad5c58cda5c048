// A user-interface graphic that draws monospaced text from a 16 × 16 glyph atlas: a background quad over
// its whole rectangle, then one quad per character from `margin` inside the top-left corner (all metrics
// in canvas units). Each
// character cell is charWidth wide and twice as high; a line feed returns to the left margin and moves
// down by lineHeight; every character advances by charWidth + charSpace.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace Pelmo::HyperCasual {

class DebugText final : public engine::Graphic {
    HP_COMPONENT(DebugText)
public:
    engine::Color backGroundColor = engine::Color(0, 0, 0, 0.5f);
    std::string text;
    float charWidth = 20;
    float charSpace = 2;
    float lineHeight = 46;
    float margin = 14;

    DebugText();
    void Fields(engine::FieldVisitor& v) override;
    // The atlas; the one generated from the game's font unless another is set.
    std::shared_ptr<engine::Texture> mainTexture() const override;
    void setFontTexture(std::shared_ptr<engine::Texture> texture) { fontTexture = std::move(texture); }
    void PopulateMesh(engine::UiMesh& mesh, const engine::Rect& r, const engine::Color& tint) override;

private:
    std::shared_ptr<engine::Texture> fontTexture;
};

} // namespace Pelmo::HyperCasual
