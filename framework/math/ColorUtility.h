// Conversion between RGB and hue, saturation and lightness, all in 0..1: the colour picker turns a
// direction into a colour with it, and character colouring derives emission and metalness from it.
#pragma once

#include "engine/core/Math.h"

namespace Pelmo::ColorUtility {

// Alpha is ignored; a grey has hue and saturation 0.
void RgbToHsl(const engine::Vector3& rgb, float& h, float& s, float& l);
// An opaque colour.
engine::Color HslToRgb(float h, float s, float l);

} // namespace Pelmo::ColorUtility
