/*
 * Checks the conversion between RGB and HSL in both directions. Hue, saturation and lightness all
 * run from 0 to 1, so green has hue 1/3 rather than 120, and greys are expected to have hue and
 * saturation 0.
 */
#include "framework/math/ColorUtility.h"

#include <gtest/gtest.h>

using engine::Color;
using Pelmo::ColorUtility::HslToRgb;
using Pelmo::ColorUtility::RgbToHsl;

namespace {
struct HslCase {
    Color rgb;
    float h, s, l;
};
} // namespace

TEST(ColorUtilityTest, RgbToHslOfPrimariesAndGrey) {
    const HslCase cases[] = {
        {{1, 0, 0, 1}, 0, 1, 0.5f},          {{0, 1, 0, 1}, 1.0f / 3, 1, 0.5f}, {{0, 0, 1, 1}, 2.0f / 3, 1, 0.5f},
        {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f}, {{1, 0, 1, 1}, 5.0f / 6, 1, 0.5f}, {{1, 1, 1, 0}, 0, 0, 1},
    };
    for (const HslCase& c : cases) {
        // Starts outside the valid range, so an output left unwritten fails the checks.
        float h = -1, s = -1, l = -1;
        RgbToHsl(c.rgb, h, s, l);
        EXPECT_NEAR(h, c.h, 1e-6f) << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b;
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(l, c.l, 1e-6f);
    }
}

TEST(ColorUtilityTest, HslToRgbGivesThePrimariesAndRoundTrips) {
    const HslCase cases[] = {
        {{1, 0, 0, 1}, 0, 1, 0.5f},          {{0, 1, 0, 1}, 1.0f / 3, 1, 0.5f}, {{0, 0, 1, 1}, 2.0f / 3, 1, 0.5f},
        {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f}, {{0.2f, 0.6f, 0.9f, 1}, 0, 0, 0}, // round trip only
    };
    for (const HslCase& c : cases) {
        float h = c.h, s = c.s, l = c.l;
        // A lightness of 0 marks a row without expected HSL values, so they are computed first; a
        // real black row would be treated the same way.
        if (c.l == 0) RgbToHsl(c.rgb, h, s, l);
        const Color rgb = HslToRgb(h, s, l);
        EXPECT_NEAR(rgb.r, c.rgb.r, 1e-5f);
        EXPECT_NEAR(rgb.g, c.rgb.g, 1e-5f);
        EXPECT_NEAR(rgb.b, c.rgb.b, 1e-5f);
        EXPECT_EQ(rgb.a, 1);
    }
}
