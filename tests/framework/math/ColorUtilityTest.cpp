// RGB and HSL conversion: the primaries and grey, and a round trip over colours the picker can give.
#include <gtest/gtest.h>

#include "framework/math/ColorUtility.h"

using engine::Vector3;
using namespace Pelmo::ColorUtility;

TEST(ColorUtility, PrimariesAndGreyConvertBothWays) {
    struct Case {
        Vector3 rgb;
        float h, s, l;
    };
    const Case cases[] = {
        {{1, 0, 0}, 0, 1, 0.5f},          {{0, 1, 0}, 1.0f / 3, 1, 0.5f}, {{0, 0, 1}, 2.0f / 3, 1, 0.5f},
        {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f}, {{1, 0, 1}, 5.0f / 6, 1, 0.5f},
    };
    for (const Case& c : cases) {
        float h = -1, s = -1, l = -1;
        RgbToHsl(c.rgb, h, s, l);
        EXPECT_NEAR(h, c.h, 1e-6f);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(l, c.l, 1e-6f);
        const engine::Color back = HslToRgb(c.h, c.s, c.l);
        EXPECT_NEAR(back.r, c.rgb.x, 1e-5f);
        EXPECT_NEAR(back.g, c.rgb.y, 1e-5f);
        EXPECT_NEAR(back.b, c.rgb.z, 1e-5f);
        EXPECT_EQ(back.a, 1);
    }
}

TEST(ColorUtility, RoundTripKeepsMixedColours) {
    for (float r = 0; r <= 1; r += 0.25f)
        for (float g = 0; g <= 1; g += 0.25f)
            for (float b = 0; b <= 1; b += 0.25f) {
                float h, s, l;
                RgbToHsl({r, g, b}, h, s, l);
                const engine::Color c = HslToRgb(h, s, l);
                EXPECT_NEAR(c.r, r, 1e-5f);
                EXPECT_NEAR(c.g, g, 1e-5f);
                EXPECT_NEAR(c.b, b, 1e-5f);
            }
}
