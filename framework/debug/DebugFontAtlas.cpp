/*
 * Copies the glyphs of the default font into one grid texture and turns character codes into
 * texture rectangles of that grid. Get runs Build on its first call and returns the same texture
 * afterwards, while CellUv is plain arithmetic and needs no texture. Both Build and CellUv place
 * cells through CellOrigin, so the layout used for drawing matches the one used for sampling.
 */
#include "framework/debug/DebugFontAtlas.h"

#include <cmath>

#include "engine/ui/Font.h"

namespace Pelmo::HyperCasual::DebugFontAtlas {

namespace {
constexpr int kSize = kColumns * kCellWidth;    // 256 wide
constexpr int kHeight = kColumns * kCellHeight; // 512 high
constexpr int kPixelSize = 22;                  // glyph size in pixels; fits a 16 × 32 cell
constexpr int kBaseline = 9;                    // pixels above the cell's bottom

// The lower-left pixel of a cell; rows count from the top, the texture from the bottom.
void CellOrigin(unsigned code, int& x, int& y) {
    x = static_cast<int>(code % kColumns) * kCellWidth;
    // The + 1 gives the cell's lower edge: 'A' (65) is in column 1, row 4, so x = 16 and y = 512 -
    // 5 * 32 = 352.
    y = kHeight - static_cast<int>(code / kColumns + 1) * kCellHeight;
}

std::shared_ptr<engine::Texture2D> Build() {
    auto atlas = std::make_shared<engine::Texture2D>(kSize, kHeight);
    atlas->name = "Debug Font Atlas";
    atlas->filterMode = engine::FilterMode::Point;
    atlas->Fill(engine::Color32(255, 255, 255, 0));
    int x0 = 0, y0 = 0;
    CellOrigin(0, x0, y0);
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) atlas->SetPixel(x0 + x, y0 + y, engine::Color32(255, 255, 255, 255));

    engine::Font& font = *engine::Font::Default();
    const engine::Texture2D& source = *font.atlas();
    for (unsigned code = 33; code < 127; ++code) {
        // Copied at once: the font's atlas may start over in a later frame.
        const engine::Font::Glyph& g = font.GetGlyph(code, kPixelSize);
        if (g.quad.width <= 0) continue;
        CellOrigin(code, x0, y0);
        // Centres the advance width, not the ink: an advance of 12 with a quad.x of 1 starts at
        // (16 - 12) * 0.5 + 1 = 3.
        int left = static_cast<int>(std::lround((kCellWidth - g.advance) * 0.5f + g.quad.x));
        int bottom = kBaseline + static_cast<int>(g.quad.y);
        int sx = static_cast<int>(std::lround(g.uv.x * source.width()));
        int sy = static_cast<int>(std::lround(g.uv.y * source.height()));
        for (int y = 0; y < static_cast<int>(g.quad.height); ++y)
            for (int x = 0; x < static_cast<int>(g.quad.width); ++x) {
                int tx = left + x, ty = bottom + y;
                // Parts of a glyph that overhang the cell are cut off, as they would otherwise
                // show up in a neighbouring character.
                if (tx < 0 || tx >= kCellWidth || ty < 0 || ty >= kCellHeight) continue;
                atlas->SetPixel(x0 + tx, y0 + ty, source.GetPixel(sx + x, sy + y));
            }
    }
    atlas->Apply();
    return atlas;
}
} // namespace

const std::shared_ptr<engine::Texture2D>& Get() {
    static const std::shared_ptr<engine::Texture2D> atlas = Build();
    return atlas;
}

engine::Rect CellUv(unsigned code) {
    if (code > 255) code = '?';
    int x = 0, y = 0;
    CellOrigin(code, x, y);
    return {static_cast<float>(x) / kSize, static_cast<float>(y) / kHeight, 1.0f / kColumns, 1.0f / kColumns};
}

} // namespace Pelmo::HyperCasual::DebugFontAtlas
