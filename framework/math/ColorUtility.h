// Conversion between RGB and hue, saturation and lightness (all in 0..1), for the colour picker and for
// tinting characters.
#pragma once

#include "engine/core/Math.h"

namespace Pelmo {

namespace ColorUtility {
// Alpha is ignored. Grey has hue 0 and saturation 0; every result is clamped to 0..1.
void RgbToHsl(const engine::Color& rgb, float& h, float& s, float& l);
// Alpha is 1.
engine::Color HslToRgb(float h, float s, float l);
} // namespace ColorUtility

} // namespace Pelmo
