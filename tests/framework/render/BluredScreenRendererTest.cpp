/*
 * Checks the textures a started renderer creates for a given screen size, and the sample table
 * used for blurring. The texture case needs a scene and a component, while BuildSamples is static
 * and gets the random generator, the size, a radius and a brightness as arguments. The generator
 * carries state from one call to the next, so the same starting state gives the same table.
 */
#include "framework/render/BluredScreenRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"

using Pelmo::BluredScreenRenderer;

TEST(BluredScreenRendererTest, TexturesAreHalfAndQuarterOfTheScreenRoundedUp) {
    struct Case {
        int w, h;
        int gw, gh, bw, bh;
    };
    // The last case shows the rounding up: 541 gives 271 and 136, and 3 gives 2 and 1, so a tiny
    // screen never ends with a side of zero.
    const Case cases[] = {{1080, 2340, 540, 1170, 270, 585}, {540, 960, 270, 480, 135, 240}, {541, 3, 271, 2, 136, 1}};
    for (const Case& c : cases) {
        // Must come before ManualStart, since the texture sizes follow from the screen size.
        engine::Screen::SetSize(c.w, c.h);
        engine::Scene* scene = engine::SceneManager::CreateScene("Backdrop");
        auto* r = engine::GameObject::Create("R", scene)->AddComponent<BluredScreenRenderer>();
        r->ManualStart();
        EXPECT_EQ(r->GrabbedTexture()->width(), c.gw);
        EXPECT_EQ(r->GrabbedTexture()->height(), c.gh);
        EXPECT_EQ(r->Result()->width(), c.bw);
        EXPECT_EQ(r->Result()->height(), c.bh);
        EXPECT_EQ(r->GrabbedTexture()->format(), engine::RenderTextureFormat::DefaultHDR);
        EXPECT_EQ(r->GrabbedTexture()->depth(), 24);
        EXPECT_FALSE(r->GrabbedTexture()->useMipMap);
        EXPECT_EQ(r->Result()->depth(), 0);
        EXPECT_TRUE(r->Result()->useMipMap);
        EXPECT_EQ(r->Result()->name, "Blurred");
        // Removes this case's scene before the next pass creates another of the same name.
        engine::SceneManager::Reset();
    }
}

TEST(BluredScreenRendererTest, SamplesFillTheDiscOnTheShorterSideAndWeighFourTimesTheBrightness) {
    for (auto [w, h] : {std::pair{540, 1170}, std::pair{1170, 540}}) {
        Pelmo::Random32 random(0);
        const auto samples = BluredScreenRenderer::BuildSamples(random, w, h, 1.0f / 128, 0.2f);
        ASSERT_EQ(samples.size(), 256u);
        double weight = 0;
        const float a = static_cast<float>(w) / static_cast<float>(h);
        // The offsets are fractions of the width and height, so the longer side needs the smaller
        // factor to keep the disc round in pixels. At 540 x 1170 both radii are about 4.2 pixels:
        // 540 / 128 across, and 1170 / 128 x 540 / 1170 down.
        const float sx = a < 1 ? 1.0f / 128 : 1.0f / 128 / a, sy = a < 1 ? 1.0f / 128 * a : 1.0f / 128;
        for (size_t n = 0; n < samples.size(); ++n) {
            weight += samples[n].z;
            EXPECT_EQ(samples[n].w, 0);
            // Sample 64i + 8j + k lies in radius band j and angle sector k.
            const int j = static_cast<int>(n / 8 % 8), k = static_cast<int>(n % 8);
            const float x = samples[n].x / sx, y = samples[n].y / sy;
            const float r = std::sqrt(x * x + y * y);
            EXPECT_GE(r, j / 8.0f - 1e-4f);
            EXPECT_LE(r, (j + 1) / 8.0f + 1e-4f);
            float theta = std::atan2(y, x);
            // atan2 returns -pi to pi, while the sectors count from 0 to 2 pi.
            if (theta < 0) theta += 6.2831853f;
            // Close to the centre the angle is mostly rounding error, so it is not checked there.
            if (r > 1e-3f) {
                EXPECT_GE(theta, k * 6.2831853f / 8 - 1e-3f) << n;
                EXPECT_LE(theta, (k + 1) * 6.2831853f / 8 + 1e-3f) << n;
            }
        }
        // The weights are in z and add up to 4 x 0.2.
        EXPECT_NEAR(weight, 0.8, 1e-5);
    }
}

TEST(BluredScreenRendererTest, EachRenderDrawsFreshJitterFromTheSameSequence) {
    Pelmo::Random32 a(0), b(0);
    // Both generators start from the same seed and get the same x, so b can replay what a produced
    // first.
    a.x = b.x = 12345;
    const auto first = BluredScreenRenderer::BuildSamples(a, 100, 200, 0.01f, 0.2f);
    const auto second = BluredScreenRenderer::BuildSamples(a, 100, 200, 0.01f, 0.2f);
    const auto replay = BluredScreenRenderer::BuildSamples(b, 100, 200, 0.01f, 0.2f);
    EXPECT_NE(first[0].x, second[0].x);
    EXPECT_EQ(first[0].x, replay[0].x);
    // Comparing the last sample as well shows that the sequences did not drift apart along the
    // way.
    EXPECT_EQ(first[255].y, replay[255].y);
}
