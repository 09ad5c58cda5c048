#include <algorithm>

#include <gtest/gtest.h>

#include "engine/render/ScreenRegion.h"

using namespace engine;

namespace {
// A camera at the origin looking along +z (60° high view, aspect 0.5) onto a 100 × 200 target.
constexpr int kW = 100, kH = 200;
Matrix4x4 ViewProj(const Quaternion& rotation = Quaternion::identity()) {
    return Matrix4x4::Perspective(60, 0.5f, 0.3f, 100) * Matrix4x4::Rotate(rotation).inverse();
}

std::vector<Vector3> Box(const Vector3& lo, const Vector3& hi) {
    Bounds b;
    b.SetMinMax(lo, hi);
    Vector3 corners[8];
    BoxCorners(b, Matrix4x4::identity(), corners);
    return {corners, corners + 8};
}

TEST(ScreenRegionTest, BoxesProjectToThePixelsTheyCoverInFrontOfTheNearPlane) {
    struct Case {
        const char* name;
        Vector3 lo, hi;
        PixelRect expected;
    } cases[] = {
        // x: ±1/tan(30°)/0.5/9 → ±0.385 → pixels 30.75 .. 69.25; y: ±0.192 → 80.75 .. 119.25.
        {"in front", {-1, -1, 9}, {1, 1, 11}, {30, 80, 70, 120}},
        // Reaching behind the camera: only the part in front counts; it runs off the top, bottom and right.
        {"through the near plane", {0.5f, -1, -5}, {3, 1, 5}, {67, 0, 100, 200}},
        // Beside and behind the camera, never in view (its corners behind would project onto the screen).
        {"beside, never in view", {2, -1, -5}, {3, 1, 5}, {}},
        {"behind", {-1, -1, -5}, {1, 1, -1}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ProjectHull(Box(c.lo, c.hi), ViewProj(), kW, kH), c.expected) << c.name;
}

TEST(ScreenRegionTest, TheComplementCoversTheRestOfTheTargetOnce) {
    struct Case {
        const char* name;
        std::vector<PixelRect> inner;
        size_t pieces;
    } cases[] = {
        {"inside", {{30, 80, 70, 120}}, 4},
        {"along the bottom edge", {{30, 0, 70, 120}}, 3},
        {"across the whole width", {{0, 80, 100, 120}}, 2},
        {"running off the right and the top", {{30, 80, 140, 260}}, 2},
        {"the whole target", {{-5, -5, 105, 205}}, 0},
        {"outside", {{120, 80, 140, 120}}, 1},
        {"none", {}, 1},
        {"two side by side at the same height", {{10, 50, 30, 90}, {60, 50, 90, 90}}, 5},
        {"two apart in both directions", {{10, 20, 30, 60}, {60, 100, 90, 150}}, 7},
    };
    for (const Case& c : cases) {
        std::vector<PixelRect> pieces = Complement(c.inner, kW, kH);
        EXPECT_EQ(pieces.size(), c.pieces) << c.name;
        // Every pixel of the target lies in exactly one of the pieces and the inner rects; none outside it.
        for (int y = -1; y <= kH; ++y)
            for (int x = -1; x <= kW; ++x) {
                const PixelRect pixel{x, y, x + 1, y + 1};
                int in = 0, inInner = 0;
                for (const PixelRect& r : c.inner) inInner += !r.Intersect(pixel).empty();
                for (const PixelRect& p : pieces) in += !p.Intersect(pixel).empty();
                const bool onTarget = x >= 0 && y >= 0 && x < kW && y < kH;
                ASSERT_EQ(in + (onTarget ? inInner : 0), onTarget ? 1 : 0) << c.name << " " << x << "," << y;
            }
    }
}

TEST(ScreenRegionTest, FarApartRectsAreCoveredInTwo) {
    auto area = [](const std::vector<PixelRect>& rs) {
        int a = 0;
        for (const PixelRect& r : rs) a += (r.x1 - r.x0) * (r.y1 - r.y0);
        return a;
    };
    // Two clusters left and right (the man and a rival): two rects, each around its own cluster.
    std::vector<PixelRect> apart = {{60, 10, 80, 40}, {0, 0, 20, 20}, {70, 30, 90, 50}, {10, 10, 30, 30}};
    std::vector<PixelRect> two = CoverInOneOrTwo(apart, 0.8f);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two[0].Intersect(two[1]).empty());
    for (const PixelRect& r : apart) EXPECT_TRUE(two[0].Contains(r) || two[1].Contains(r)) << r.x0 << "," << r.y0;
    EXPECT_EQ(area(two), 30 * 30 + 30 * 40);
    // Close together, or with nothing to gain, one rect around all; none around nothing.
    std::vector<PixelRect> close = {{0, 0, 20, 20}, {15, 5, 40, 30}};
    EXPECT_EQ(CoverInOneOrTwo(close, 0.8f), (std::vector<PixelRect>{{0, 0, 40, 30}}));
    EXPECT_EQ(CoverInOneOrTwo({{0, 0, 20, 20}, {22, 0, 40, 20}}, 0.8f), (std::vector<PixelRect>{{0, 0, 40, 20}}));
    EXPECT_TRUE(CoverInOneOrTwo({{}, {}}, 0.8f).empty());
}

TEST(ScreenRegionTest, OverlappingRectsMergeUntilNoneOverlap) {
    struct Case {
        const char* name;
        std::vector<PixelRect> in, out;
    } cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"touching edges stay apart", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        // The first rect touches neither of the others, only the rect around both, which comes later.
        {"reached by a merge", {{15, 0, 25, 5}, {0, 0, 10, 10}, {8, 8, 20, 20}}, {{0, 0, 25, 20}}},
        {"empty ones dropped", {{}, {5, 5, 5, 9}, {0, 0, 4, 4}}, {{0, 0, 4, 4}}},
    };
    for (Case& c : cases) {
        std::vector<PixelRect> rects = c.in;
        MergeOverlapping(rects);
        EXPECT_EQ(rects, c.out) << c.name;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_TRUE(rects[i].Intersect(rects[j]).empty()) << c.name;
        for (const PixelRect& r : c.in) {
            if (r.empty()) continue;
            EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const PixelRect& m) { return m.Contains(r); }))
                << c.name;
        }
    }
}

TEST(ScreenRegionTest, ShadowHullReachesWhereTheShadowLands) {
    // A small box a metre over the ground, the light travelling down and away at 45°: the top corner's
    // shadow lands on the ground 1.25 m further on, below what the box itself covers on the screen.
    std::vector<Vector3> box = Box({-0.25f, 0.75f, 9.75f}, {0.25f, 1.25f, 10.25f});
    Vector3 corners[8];
    std::copy(box.begin(), box.end(), corners);
    Matrix4x4 vp = ViewProj();
    PixelRect own = ProjectHull(box, vp, kW, kH);
    PixelRect swept = ShadowHull(corners, Vector3(0, -1, 1), 8, vp, kW, kH);
    PixelRect landing = ProjectHull(Box({-0.05f, 0, 11.45f}, {0.05f, 0.01f, 11.55f}), vp, kW, kH);
    EXPECT_TRUE(swept.Contains(own));
    EXPECT_TRUE(swept.Contains(landing));
    EXPECT_FALSE(own.Contains(landing));
    EXPECT_LT((swept.x1 - swept.x0) * (swept.y1 - swept.y0), kW * kH / 4); // still a small part of the screen
}

TEST(ScreenRegionTest, RaysAboveTheHorizonCoverTheRowsThatSeeSky) {
    auto raysOf = [](const Quaternion& rotation) {
        Matrix4x4 inv = ViewProj(rotation).inverse();
        return [inv](float x, float y) {
            return inv.MultiplyPoint(Vector3(x, y, 1)) - inv.MultiplyPoint(Vector3(x, y, -1));
        };
    };
    // Looking level the horizon is the middle row; rays a little below it still count.
    PixelRect level = RaysAbove(raysOf(Quaternion::identity()), -0.02f, kW, kH);
    EXPECT_EQ(level.x0, 0);
    EXPECT_EQ(level.x1, kW);
    EXPECT_EQ(level.y1, kH);
    EXPECT_GE(level.y0, 92);
    EXPECT_LE(level.y0, 99);
    EXPECT_TRUE(RaysAbove(raysOf(Quaternion::Euler(Vector3(90, 0, 0))), -0.02f, kW, kH).empty()); // straight down
    EXPECT_EQ(RaysAbove(raysOf(Quaternion::Euler(Vector3(-60, 0, 0))), -0.02f, kW, kH), (PixelRect{0, 0, kW, kH}));
}
} // namespace
