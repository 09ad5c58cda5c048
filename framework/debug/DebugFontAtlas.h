// The glyph atlas the frame-time overlay draws with: the printable ASCII characters of the game's font in
// a 16 × 16 grid of cells (character code c in column c mod 16, row c div 16 from the top), each cell twice
// as high as wide with the glyph centred on a common baseline. Cell 0 is solid white so that a quad with
// its texture coordinates draws plain colour.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace Pelmo::HyperCasual::DebugFontAtlas {

constexpr int kColumns = 16;
constexpr int kCellWidth = 16;
constexpr int kCellHeight = 32;

// Built from the default font on first use and shared.
const std::shared_ptr<engine::Texture2D>& Get();
// The texture coordinates of a character's cell (codes above 255 use the cell of '?').
engine::Rect CellUv(unsigned code);

} // namespace Pelmo::HyperCasual::DebugFontAtlas
