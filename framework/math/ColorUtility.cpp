/*
 * Converts colours by splitting the hue circle into six sectors: the largest channel picks the
 * sector and the other two place the hue inside it.
 */
#include "framework/math/ColorUtility.h"

#include <algorithm>
#include <cmath>

namespace Pelmo::ColorUtility {

void RgbToHsl(const engine::Color& rgb, float& h, float& s, float& l) {
    const float mx = std::max({rgb.r, rgb.g, rgb.b});
    const float mn = std::min({rgb.r, rgb.g, rgb.b});
    const float d = mx - mn;
    h = 0;
    if (d != 0) {
        // Red is checked first, then green: a tie between them takes the red sector.
        if (mx == rgb.r) {
            // Hue is counted in sixths here: (1, 0, 0.5) gives -0.5, which wraps to 5.5 and ends
            // as about 0.917.
            h = (rgb.g - rgb.b) / d;
            if (h < 0) h += 6;
        } else if (mx == rgb.g) {
            h = (rgb.b - rgb.r) / d + 2;
        } else {
            h = (rgb.r - rgb.g) / d + 4;
        }
        h /= 6;
    }
    l = (mx + mn) * 0.5f;
    // Equal channels skip the division, which would be 0/0 for black and white.
    s = mx == mn ? 0.0f : d / (1 - std::fabs(2 * l - 1));
    h = std::clamp(h, 0.0f, 1.0f);
    s = std::clamp(s, 0.0f, 1.0f);
    l = std::clamp(l, 0.0f, 1.0f);
}

engine::Color HslToRgb(float h, float s, float l) {
    const float h6 = 6 * h;
    const float c = (1 - std::fabs(2 * l - 1)) * s;
    const float x = c * (1 - std::fabs((h6 - 2 * std::floor(h6 / 2)) - 1));
    const float m = l - c / 2;
    float r, g, b;
    if (h6 < 1) {
        r = c, g = x, b = 0;
    } else if (h6 < 2) {
        r = x, g = c, b = 0;
    } else if (h6 < 3) {
        r = 0, g = c, b = x;
    } else if (h6 < 4) {
        r = 0, g = x, b = c;
    } else if (h6 < 5) {
        r = x, g = 0, b = c;
    } else {
        // Hue 1 also lands here, with x = 0, and so gives the same red as hue 0.
        r = c, g = 0, b = x;
    }
    return {std::clamp(r + m, 0.0f, 1.0f), std::clamp(g + m, 0.0f, 1.0f), std::clamp(b + m, 0.0f, 1.0f), 1};
}

} // namespace Pelmo::ColorUtility
